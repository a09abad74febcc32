// The configuration lock on the system: flock on a lock file that is opened for reading only,
// so every user who may read the configuration can take the lock.
#include "shell/configuration_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "shell/file_path.h"

namespace tovmu {

std::string LockPathFor(std::string_view config_path) {
  std::string file = ResolveExistingPath(config_path);
  std::string followed;
  if (FollowTrustedLinks(file, followed).ok()) {
    file = followed;
  }
  std::size_t slash = file.rfind('/');
  std::string prefix = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
  return prefix + "." + LastPartOf(file) + ".lock";
}

ConfigurationLock::~ConfigurationLock() {
  release();
}

ConfigurationLock::ConfigurationLock(ConfigurationLock&& other) noexcept {
  *this = std::move(other);
}

ConfigurationLock& ConfigurationLock::operator=(ConfigurationLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    failure_ = std::move(other.failure_);
  }
  return *this;
}

ConfigurationLock::Attempt ConfigurationLock::try_lock(std::string_view config_path) {
  release();
  failure_ = FileStatus::Ok();
  path_ = LockPathFor(config_path);
  // O_NOFOLLOW: a link planted at the lock's name must not make the program create or lock a
  // file of someone else's choosing.
  int fd = ::open(path_.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    failure_ = FailureFromErrno("open the lock file", path_);
    return Attempt::kFailed;
  }
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    bool busy = errno == EWOULDBLOCK;
    if (!busy) {
      failure_ = FailureFromErrno("lock", path_);
    }
    ::close(fd);
    return busy ? Attempt::kHeldByAnother : Attempt::kFailed;
  }
  fd_ = fd;
  return Attempt::kTaken;
}

void ConfigurationLock::release() {
  if (fd_ >= 0) {
    ::close(fd_);  // closing the only descriptor of the lock gives it back
    fd_ = -1;
  }
}

}  // namespace tovmu
