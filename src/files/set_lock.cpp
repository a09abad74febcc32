// The set lock on the system: flock on a lock file opened for reading only, so every user who
// may read the directory can take it, looked at every few milliseconds for a bounded time.
#include "files/set_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

#include "files/file_path.h"

namespace tovmu {
namespace {

constexpr std::string_view kLockEnding = ".tovmu-lock";
constexpr std::chrono::milliseconds kLookEvery{10};

FileStatus Refusal(const std::string& path, const std::string& why) {
  return FileStatus::Failure(error_number::kPathFileAccess,
                             "cannot lock " + path + ": " + why + "; nothing was changed");
}

}  // namespace

std::string SetLockPathFor(std::string_view base) {
  std::string native = NativeName(base);
  std::string where = ResolvePathToCreate(native);
  std::size_t slash = where.rfind('/');
  std::string prefix = slash == std::string::npos ? std::string() : where.substr(0, slash + 1);
  // The name in lower case: files are found ignoring case, so two configurations that spell
  // a database's name differently reach the same files, and must reach the same lock.
  std::string last = LastPartOf(native);
  for (char& c : last) {
    c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  }
  return prefix + "." + last + std::string(kLockEnding);
}

SetLock::~SetLock() {
  release();
}

SetLock::SetLock(SetLock&& other) noexcept {
  *this = std::move(other);
}

SetLock& SetLock::operator=(SetLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    base_ = std::move(other.base_);
    path_ = std::move(other.path_);
  }
  return *this;
}

FileStatus SetLock::take(std::string_view base, const std::function<void()>& step,
                         std::chrono::milliseconds longest) {
  release();
  base_ = NativeName(base);
  path_ = SetLockPathFor(base);
  // O_NOFOLLOW: a link planted at the lock's name must not make the program create or lock a
  // file of someone else's choosing; O_NONBLOCK: a FIFO there must not hold the open.
  int fd = ::open(path_.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    FileStatus failure = FailureFromErrno("open the lock file", path_);
    failure.cause += "; nothing was changed";
    if (failure.error == error_number::kFileNotFound) {
      failure.error = error_number::kPathNotFound;  // 53 would be passed over as no failure
    }
    return failure;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Refusal(path_, "it is not a regular file");
  }
  auto give_up_at = std::chrono::steady_clock::now() + longest;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return FileStatus::Ok();
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      FileStatus failure = FailureFromErrno("lock", path_);
      ::close(fd);
      failure.cause += "; nothing was changed";
      return failure;
    }
    if (std::chrono::steady_clock::now() >= give_up_at) {
      ::close(fd);
      auto seconds = std::chrono::ceil<std::chrono::seconds>(longest).count();
      return Refusal(path_, "another copy of tovmu held it for " + std::to_string(seconds) +
                                (seconds == 1 ? " second" : " seconds"));
    }
    if (step) {
      try {
        step();
      } catch (...) {
        ::close(fd);
        throw;
      }
    }
    std::this_thread::sleep_for(kLookEvery);
  }
}

void SetLock::release() {
  if (fd_ >= 0) {
    ::close(fd_);  // closing the only descriptor of the lock gives it back
    fd_ = -1;
  }
}

}  // namespace tovmu
