// The moves of a replacement set's files, each checked against the marker's record
// (set_marker.h) before it is made: keeping an old file aside, putting the old files back,
// finishing the renames, removing the kept copies. When each runs is replacement_set.cpp's.
#pragma once

#include <string>
#include <vector>

#include "files/file_error.h"
#include "files/set_marker.h"

namespace tovmu::set_parts {

// Whether each file could be put back: its old file is at the target or at its kept name, or
// it had none. `why` names the first kept copy that fails.
bool CanPutBack(const std::vector<SetFile>& files, std::string& why);

// Whether each file could be installed: its new file is at the temporary name or already at
// the target.
bool CanComplete(const std::vector<SetFile>& files);

// Removes the kept copies that still are the old files they were made of. False when one
// could not be removed (a failing disk); `failure` then names each such copy and why, and the
// caller keeps the marker that names them, so that a later run removes them.
bool RemoveKeptCopies(const std::vector<SetFile>& files, std::string& failure);

// Puts the old files back: each kept file over its target unless the target still is the old
// file (the kept name, a second link, then just goes); a target that had no old file removed
// when it holds the new one; the temporary files not installed removed. Every name is checked
// before it is touched (CanPutBack has said that all can be). False when a rename failed.
// A kept name that could not be removed is said in `left_over` (as RemoveKeptCopies says it).
bool PutBackOldFiles(const std::vector<SetFile>& files, std::string& failure,
                     std::string& left_over);

// The renames still to do, each checked first. False (with the cause) when a rename failed.
// The kept copies stay for the caller to remove (RemoveKeptCopies).
bool CompleteRenames(const std::vector<SetFile>& files, std::string& failure);

// The old file kept aside under a name of its own, created exclusively: a second link, so the
// target stays in place for the door; where the file system (or the kernel's rule on links to
// files of other users) allows none, the old file is moved there without replacing anything.
// A name that exists is never touched: another is drawn, and the marker names it before the
// old file can be moved to it.
FileStatus KeepAside(Marker& marker, std::vector<SetFile>& files, SetFile& file);

}  // namespace tovmu::set_parts
