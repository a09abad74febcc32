// A lock beside a file on the system: flock on the lock file that OpenLockFile opens, tried
// once. The holder is read from /proc/locks, whose lines name each lock's kind, its process and
// the file it is on as "major:minor:inode" (major and minor in hex): "1: FLOCK  ADVISORY  WRITE
// 4711 08:01:1234 0 EOF". Lines of processes waiting for a lock start with "->" after the
// number; they hold nothing and are passed over.
#include "files/lock_beside.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <utility>

#include "files/lock_file.h"
#include "files/trusted_open.h"

namespace tovmu {
namespace {

// Whether one line of /proc/locks is a granted flock on the file at `device`, `inode`; its
// process into `pid`.
bool IsFlockOn(const std::string& line, unsigned device_major, unsigned device_minor,
               unsigned long long inode, pid_t& pid) {
  std::istringstream words(line);
  std::string number;
  std::string kind;
  std::string mode;
  std::string access;
  std::string file;
  long long process = 0;
  if (!(words >> number >> kind) || kind == "->" || kind != "FLOCK") {
    return false;
  }
  if (!(words >> mode >> access >> process >> file)) {
    return false;
  }
  unsigned file_major = 0;
  unsigned file_minor = 0;
  unsigned long long file_inode = 0;
  if (std::sscanf(file.c_str(), "%x:%x:%llu", &file_major, &file_minor, &file_inode) != 3) {
    return false;
  }
  if (file_major != device_major || file_minor != device_minor || file_inode != inode) {
    return false;
  }
  pid = static_cast<pid_t>(process);
  return true;
}

}  // namespace

pid_t FlockHolderOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    return 0;
  }
  std::ifstream table("/proc/locks");
  std::string line;
  while (std::getline(table, line)) {
    pid_t pid = 0;
    if (IsFlockOn(line, major(info.st_dev), minor(info.st_dev), info.st_ino, pid)) {
      return pid;
    }
  }
  return 0;
}

LockBeside::Attempt LockBeside::try_lock(
    const std::string& file, const std::function<std::string(const std::string&)>& beside,
    Holder holder) {
  release();
  failure_ = FileStatus::Ok();
  holder_ = 0;
  // Made only in the file's directory as walked (trusted_open.h): never through a link that is
  // not trusted, nor where a link's owner or the configuration's owner could not make a file.
  TrustedPlace place;
  failure_ = FindTrustedPlaceBeside(file, beside, path_, &place);
  if (!failure_.ok()) {
    return Attempt::kFailed;
  }
  OwnedDescriptor fd = OpenLockFile(path_, failure_);
  if (!fd.is_open()) {
    return Attempt::kFailed;
  }
  if (!place.holds(path_, fd.get())) {
    failure_ = FileStatus::Failure(error_number::kPathFileAccess,
                                   "cannot use the lock file " + path_ +
                                       ": a directory in its name was replaced while it was "
                                       "being opened");
    return Attempt::kFailed;
  }
  int locked;
  do {
    locked = ::flock(fd.get(), LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    bool busy = errno == EWOULDBLOCK;
    if (!busy) {
      failure_ = FailureFromErrno("lock", path_);
    } else if (holder == Holder::kNamed) {
      holder_ = FlockHolderOf(fd.get());
    }
    return busy ? Attempt::kHeldByAnother : Attempt::kFailed;
  }
  fd_ = std::move(fd);
  return Attempt::kTaken;
}

void LockBeside::release() {
  fd_.reset();  // closing the only descriptor of the lock gives it back
}

}  // namespace tovmu
