// Several finished replacement files installed as one set: a reader that opens them after a
// crash, and the next run of the program, find all the old files or all the new ones, never a
// mix. One file alone is replacement_file.h's business.
//
// A set is named by a base path (for the derived files "DATA\PROD", whose files are PROD.dat,
// PROD.idx and PROD.inx). While the set changes, a marker file stands beside its files: "." +
// the base's last part + ".tovmu-set". Before anything is renamed it is written and synced; it
// names each target, its completed temporary file and the old file kept aside under "." + the
// target's last part + ".tovmu-old" (a hard link made before the renames; where the file
// system has none, the old file is moved there). Its state says what the next run must do:
//   preparing   the old files are being kept aside; nothing is renamed yet: put back;
//   installing  the renames run: finish those whose temporary file is still there;
//   restoring   a rename failed: put the old files back, the cause is recorded.
// When all renames are done the kept files go, then the marker. The marker's layout:
//   "tovmu replacement set\n", the state in 10 bytes ("preparing ", "installing",
//   "restoring "), "\n"; then for each file target, temporary, kept (empty when there was no
//   old file), each ended by a NUL byte; "end" and a NUL; then, once restoring, "cause", NUL,
//   the cause, NUL.
//
// The caller holds the configuration lock (configuration_lock.h): no other copy of the program
// may change the same set while it is installed or repaired.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/file_error.h"
#include "shell/replacement_file.h"

namespace tovmu {

// Installs the files, each finished (ReplacementFile::finish), as the set named `base`, in
// their order. Every file must stand in the base's directory under a name that begins with the
// base's last part and a ".". When a step fails, the files already renamed get their old files
// back and the others are not installed; the cause then ends in "the old files were kept", or,
// when even putting them back failed, says that the next run will do it.
FileStatus InstallAsSet(std::span<ReplacementFile* const> files, std::string_view base);

struct SetRepair {
  enum class Outcome {
    kNothingToDo,  // no marker: the set is whole
    kCompleted,    // a run stopped between the renames; they were finished
    kRestored,     // a run failed between the renames; its old files were put back
  };
  Outcome outcome = Outcome::kNothingToDo;
  std::string cause;  // kRestored: why that run failed, as it recorded it (may be empty)
  FileStatus status;  // a repair that could not be done; its marker stays for the next try
};

// Brings the set named `base` back to one whole set when a marker shows that a run stopped
// while replacing it. A marker that does not belong to the running user or the directory's
// owner, or that names files outside its set, is refused and left alone.
SetRepair RepairReplacementSet(std::string_view base);

}  // namespace tovmu
