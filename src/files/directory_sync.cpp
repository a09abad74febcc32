// The directory sync on the system; when it runs is its callers' business.
#include "files/directory_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include "files/file_path.h"

namespace tovmu {

void SyncDirectoryOf(const std::string& path) {
  int fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace tovmu
