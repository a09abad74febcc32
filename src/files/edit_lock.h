// The lock that lets one copy of the program at a time edit one data file, whichever
// configuration file and whichever spelling of the database's name led it there, so that no
// save throws away another copy's edit unseen. An advisory flock on a lock file beside the data
// file, "." + the file's last part in lower case (A-Z) + ".tovmu-edit": two spellings of one name
// (found ignoring case) share it, and so do two paths through different directories to one
// directory, since the lock is on the file itself. The data file is found as its reader finds it
// (trusted links followed), so a link to it and the file share one lock too.
//
// Apart from the set lock (set_lock.h) on purpose: an edit lasts as long as the operator likes,
// and a build or a repair of the derived files (which waits a bounded time for the set lock)
// must not fail for it; only a second edit of the same file is refused. Telling whether a writer
// that is not this program changed the file during the edit is file_identity.h's business.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "files/file_error.h"
#include "files/lock_beside.h"

namespace tovmu {

class EditLock {
 public:
  using Attempt = LockBeside::Attempt;

  EditLock() = default;

  // Tries once, without waiting, to take the lock of the data file `data_file` names (a path as
  // the configuration gives it, "\" allowed). A lock already held by this object is released
  // first. The lock file is opened as every lock file is (OpenLockFile: created when missing and
  // never removed, no link, no wait, a regular file only).
  Attempt try_lock(std::string_view data_file);
  bool held() const { return lock_.held(); }
  // Gives the lock back; nothing when it is not held.
  void release() { lock_.release(); }

  // The lock file of the last attempt; why it failed (kFailed); and, after kHeldByAnother, the
  // process that holds the lock as the system's lock table names it, 0 when it names none.
  const std::string& path() const { return lock_.path(); }
  const FileStatus& failure() const { return lock_.failure(); }
  pid_t holder() const { return lock_.holder(); }

 private:
  LockBeside lock_;
};

// The lock file's path for a data file's name (as try_lock finds it).
std::string EditLockPathFor(std::string_view data_file);

}  // namespace tovmu
