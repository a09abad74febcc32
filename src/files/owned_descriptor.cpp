#include "files/owned_descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace tovmu {

// The silent close leaves errno as it found it: it runs while a failure may be on its way out,
// and the failure's cause must not become that of the close.
void OwnedDescriptor::reset(int fd) noexcept {
  const int held = std::exchange(fd_, fd < 0 ? -1 : fd);
  if (held >= 0 && held != fd_) {
    const int saved_errno = errno;
    ::close(held);
    errno = saved_errno;
  }
}

bool OwnedDescriptor::close() noexcept {
  const int held = std::exchange(fd_, -1);
  return held < 0 || ::close(held) == 0;
}

}  // namespace tovmu
