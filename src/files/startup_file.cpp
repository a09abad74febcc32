// The start-up's measurement of the configuration file; the rules of the open are
// trusted_open.cpp's.
#include "files/startup_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "files/owned_descriptor.h"
#include "files/trusted_open.h"

namespace tovmu {

FileStatus ConfigurationFileLength(std::string_view name, std::int64_t& length) {
  length = 0;
  OwnedDescriptor fd;
  std::string path;
  struct stat info {};
  FileStatus opened = OpenTrustedForReading(name, fd, path, info);
  if (opened.error == error_number::kFileNotFound) {
    return FileStatus::Ok();
  }
  if (!opened.ok()) {
    return opened;
  }
  length = info.st_size;
  return FileStatus::Ok();
}

}  // namespace tovmu
