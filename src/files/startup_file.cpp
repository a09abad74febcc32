// The start-up's measurement of the configuration file; the rules of the open are
// trusted_open.cpp's.
#include "files/startup_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "files/trusted_open.h"

namespace tovmu {

FileStatus ConfigurationFileLength(std::string_view name, std::int64_t& length) {
  length = 0;
  int fd = -1;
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
  ::close(fd);
  return FileStatus::Ok();
}

}  // namespace tovmu
