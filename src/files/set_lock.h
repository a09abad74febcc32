// The lock that lets one copy of the program at a time change one set of files
// (replacement_set.h), whichever configuration file led it there: two configurations that list
// one database (two nodes of one board) share its derived files, and each holds only its own
// configuration lock (configuration_lock.h). An advisory flock on a lock file beside the set's
// marker, "." + the base's last part in lower case (A-Z) + ".tovmu-lock", so that two spellings
// of one name (found ignoring case) share it; the kernel gives it back however the
// process ends. The lock file is created when missing and never removed: removing it would let
// two processes lock two files.
//
// Held for the whole of a build (its repair, the removal of stale temporary files, the writes
// and the renames) and for every repair; the other copy waits a bounded time for it.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "files/file_error.h"
#include "files/owned_descriptor.h"

namespace tovmu {

class SetLock {
 public:
  // How long take() waits for a copy that holds the lock: far longer than a build of the
  // largest data file takes.
  static constexpr std::chrono::seconds kLongestWait{30};

  SetLock() = default;

  // Takes the lock of the set named `base` (a path as the configuration gives it, "\" allowed),
  // waiting up to `longest` while another process holds it and calling `step` between the
  // looks (the caller's quit or signal check, which may throw; the lock is then not held). The
  // lock file is opened as every lock file is (OpenLockFile: no link, no wait, a regular file
  // only); a failure there, and a lock still held at the end of the wait, is a failure whose
  // cause names the lock file and says that nothing was changed.
  FileStatus take(std::string_view base, const std::function<void()>& step = {},
                  std::chrono::milliseconds longest = kLongestWait);
  bool held() const { return fd_.is_open(); }
  void release();

  // The set's base as the system names it (NativeName), once take() has run.
  const std::string& base() const { return base_; }
  const std::string& path() const { return path_; }

 private:
  OwnedDescriptor fd_;
  std::string base_;
  std::string path_;
};

// The lock file's path for a set's base.
std::string SetLockPathFor(std::string_view base);

}  // namespace tovmu
