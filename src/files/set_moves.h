// The moves of a replacement set's files, each checked against the marker's record
// (set_marker.h) before it is made: keeping an old file aside, putting the old files back,
// finishing the renames, removing the kept copies. When each runs is replacement_set.cpp's.
#pragma once

#include <functional>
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
// before it is touched. False when an old file cannot be put back: a rename failed, or neither
// its target nor its kept name holds it any more; when that is so before the first move
// (CanPutBack fails), nothing is touched. A kept name that could not be removed is said in
// `left_over` (as RemoveKeptCopies says it).
bool PutBackOldFiles(const std::vector<SetFile>& files, std::string& failure,
                     std::string& left_over);

// The renames still to do, each checked first. False (with the cause) when a rename failed.
// The kept copies stay for the caller to remove (RemoveKeptCopies).
bool CompleteRenames(const std::vector<SetFile>& files, std::string& failure);

// Writes the marker again with the files' names as they now are (a kept name drawn anew), on
// disk before the call returns.
using RecordNames = std::function<FileStatus(const std::vector<SetFile>&)>;

// The old file kept aside under a name of its own, created exclusively: a second link, so the
// target stays in place for the door; where the file system (or the kernel's rule on links to
// files of other users) allows none, the old file is moved there without replacing anything.
// A name that exists is never touched: another is drawn, and `record` has the marker name it
// before the old file can be moved to it.
FileStatus KeepAside(const RecordNames& record, std::vector<SetFile>& files, SetFile& file);

// A repair's step before it finishes the renames, the installation's step 3 for what a stopped
// run left: each old file still at its target whose new file is still to be renamed over it,
// and that has no kept copy yet, kept aside (KeepAside). A rename that then fails can put every
// old file back, and a stop in the middle leaves what the next run's repair handles alike.
FileStatus KeepOldFilesAside(const RecordNames& record, std::vector<SetFile>& files);

}  // namespace tovmu::set_parts
