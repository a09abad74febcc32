// The one safe open of a lock file, shared by the configuration lock (configuration_lock.h)
// and the set lock (set_lock.h): created when missing, opened for reading only (so every user
// who may read the directory can lock it), never through a link, never waiting, and only when
// it is a regular file. A link planted at the lock's name must not make the program create or
// lock a file of someone else's choosing; a pipe there would hold a blocking open until someone
// writes to it; a device may do anything when opened. Taking the flock is each lock's own
// business, as is what it adds to a failure's cause.
#pragma once

#include <string>

#include "files/file_error.h"
#include "files/owned_descriptor.h"

namespace tovmu {

// The open lock file (close-on-exec), or no descriptor with `failure` set: a
// link or anything but a regular file at the name is refused with a cause that names the lock
// file ("cannot use the lock file ...: it is a symbolic link, which is not followed", "...: it
// is not a regular file"), without being opened; a failed open gives the system's reason, a
// missing directory as 76 (WriterFailure).
OwnedDescriptor OpenLockFile(const std::string& path, FileStatus& failure);

}  // namespace tovmu
