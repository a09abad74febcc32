#include "shell/startup_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "shell/file_path.h"

namespace tovmu {

FileStatus LengthOpeningForAppend(std::string_view name, std::int64_t& length) {
  length = 0;
  std::string path = ResolvePathToCreate(name);
  // O_NONBLOCK keeps a pipe without a reader from holding the open for ever.
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    return FailureFromErrno("open the configuration file", std::string(name));
  }
  struct stat info {};
  if (::fstat(fd, &info) == 0) {
    length = info.st_size;
  }
  ::close(fd);
  return FileStatus::Ok();
}

}  // namespace tovmu
