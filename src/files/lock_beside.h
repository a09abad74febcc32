// The one way a lock is tried on a lock file beside another file, shared by the configuration
// lock (configuration_lock.h) and the edit lock (edit_lock.h): the lock file is made only in the
// file's directory as walked (trusted_open.h), opened as every lock file is (OpenLockFile), and
// an exclusive flock is tried on it once, never waited for. Which file the lock is beside, and
// how the lock file is named, is each lock's own business.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

#include "files/file_error.h"
#include "files/owned_descriptor.h"

namespace tovmu {

class LockBeside {
 public:
  enum class Attempt {
    kTaken,          // this process holds the lock now
    kHeldByAnother,  // another process (or another lock of this one) holds it; nothing waited
    kFailed,         // the lock file could not be opened or locked; failure() says why
  };
  // Whether, after kHeldByAnother, the process that holds the lock is looked up.
  enum class Holder { kNotNamed, kNamed };

  LockBeside() = default;

  // Tries once to take the lock on the lock file that `beside` names for `file` (a path as the
  // walk of trusted_open.h takes it). A lock already held by this object is released first.
  Attempt try_lock(const std::string& file,
                   const std::function<std::string(const std::string&)>& beside, Holder holder);
  bool held() const { return fd_.is_open(); }
  // Gives the lock back; nothing when it is not held.
  void release();

  // The lock file of the last attempt; why it failed (kFailed); and, after kHeldByAnother with
  // Holder::kNamed, the process that holds the lock as the system's lock table names it, 0 when
  // it names none.
  const std::string& path() const { return path_; }
  const FileStatus& failure() const { return failure_; }
  pid_t holder() const { return holder_; }

 private:
  OwnedDescriptor fd_;
  std::string path_;
  FileStatus failure_;
  pid_t holder_ = 0;
};

// The process that holds a flock on the open file `fd`, as /proc/locks lists it; 0 when none is
// listed or the table cannot be read.
pid_t FlockHolderOf(int fd);

}  // namespace tovmu
