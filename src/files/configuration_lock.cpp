// The configuration lock on the system: flock on a lock file that is opened for reading only,
// so every user who may read the configuration can take the lock.
#include "files/configuration_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "files/file_path.h"

namespace tovmu {
namespace {

FileStatus Unusable(const std::string& path, const char* why) {
  return FileStatus::Failure(error_number::kPathFileAccess,
                             "cannot use the lock file " + path + ": " + why);
}

// The lock file opened (created when missing) without following a link and without waiting,
// and only when it is a regular file: a link planted at its name must not make the program
// create or lock a file of someone else's choosing, and a pipe there would hold a blocking
// open until someone writes to it. -1 with `failure` set otherwise.
int OpenLockFile(const std::string& path, FileStatus& failure) {
  struct stat info {};
  bool exists = ::lstat(path.c_str(), &info) == 0;
  if (exists && S_ISLNK(info.st_mode)) {
    failure = Unusable(path, "it is a symbolic link, which is not followed");
    return -1;
  }
  // Not even opened: opening a device can have effects of its own.
  if (exists && !S_ISREG(info.st_mode)) {
    failure = Unusable(path, "it is not a regular file");
    return -1;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    failure = errno == ELOOP ? Unusable(path, "it is a symbolic link, which is not followed")
                             : FailureFromErrno("open the lock file", path);
    return -1;
  }
  // Checked again on what was opened: the name may have changed since it was looked at.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    failure = Unusable(path, "it is not a regular file");
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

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
  int fd = OpenLockFile(path_, failure_);
  if (fd < 0) {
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
