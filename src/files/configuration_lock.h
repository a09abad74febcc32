// The lock that lets one copy of the program at a time change a configuration and the files it
// lists: an advisory flock on a lock file beside the configuration file, "." + its name +
// ".lock". The kernel releases it when the process ends, however it ends, so a killed run never
// leaves it held. Telling whether the configuration file changed since it was read is
// file_identity.h's business.
//
// Taken for the whole of each operation that rewrites the configuration file or replaces
// derived or data files; the stale-temporary removal of replacement_file.h and the repair of
// replacement_set.h rely on it.
#pragma once

#include <string>
#include <string_view>

#include "files/file_error.h"
#include "files/lock_beside.h"

namespace tovmu {

class ConfigurationLock {
 public:
  using Attempt = LockBeside::Attempt;

  ConfigurationLock() = default;

  // Tries once, without waiting, to take the lock of the configuration file that `config_path`
  // names (found as every file is, trusted links followed, so that two paths to one file share
  // one lock). A lock already held by this object is released first. The lock file is created
  // when missing and never removed: removing it would let two processes lock two files. A link,
  // a pipe or anything else but a regular file at the lock's name is refused (kFailed, with a
  // cause that names it), never followed nor waited on.
  Attempt try_lock(std::string_view config_path);
  bool held() const { return lock_.held(); }
  // Gives the lock back; nothing when it is not held.
  void release() { lock_.release(); }

  // The lock file of the last attempt, and why it failed (kFailed).
  const std::string& path() const { return lock_.path(); }
  const FileStatus& failure() const { return lock_.failure(); }

 private:
  LockBeside lock_;
};

// The lock file's path for a configuration file's path (as try_lock finds it).
std::string LockPathFor(std::string_view config_path);

}  // namespace tovmu
