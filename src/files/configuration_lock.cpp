// The configuration lock on the system: flock on the lock file that OpenLockFile opens, tried
// once.
#include "files/configuration_lock.h"

#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "files/file_path.h"
#include "files/hidden_names.h"
#include "files/lock_file.h"
#include "files/trusted_open.h"

namespace tovmu {
namespace {

constexpr std::string_view kLockEnding = ".lock";

std::string LockPathBeside(const std::string& file) {
  return HiddenPathBeside(file, LastPartOf(file), kLockEnding);
}

}  // namespace

std::string LockPathFor(std::string_view config_path) {
  std::string file = ResolveExistingPath(config_path);
  std::string followed;
  if (FollowTrustedLinks(file, followed).ok()) {
    file = followed;
  }
  return LockPathBeside(file);
}

ConfigurationLock::Attempt ConfigurationLock::try_lock(std::string_view config_path) {
  release();
  failure_ = FileStatus::Ok();
  // Made only in the configuration's directory as walked (trusted_open.h): never through a link
  // that is not trusted, nor where the owner of a link to it could not make a file.
  TrustedPlace place;
  failure_ =
      FindTrustedPlaceBeside(ResolveExistingPath(config_path), LockPathBeside, path_, &place);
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
    }
    return busy ? Attempt::kHeldByAnother : Attempt::kFailed;
  }
  fd_ = std::move(fd);
  return Attempt::kTaken;
}

void ConfigurationLock::release() {
  fd_.reset();  // closing the only descriptor of the lock gives it back
}

}  // namespace tovmu
