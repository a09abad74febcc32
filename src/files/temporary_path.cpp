/*
 * Unlinks the owned file and forgets its path, leaving the caller's errno unchanged.
 */
#include "files/temporary_path.h"

#include <unistd.h>

#include <cerrno>

namespace tovmu {

void TemporaryPath::remove() noexcept {
  if (path_.empty()) {
    return;
  }
  const int saved_errno = errno;
  ::unlink(path_.c_str());
  errno = saved_errno;
  path_.clear();
}

}  // namespace tovmu
