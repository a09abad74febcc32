// Several finished replacement files installed as one set: a reader that opens them after a
// crash, and the next run of the program, find all the old files or all the new ones, never a
// mix. One file alone is replacement_file.h's business; the lock that keeps other copies of the
// program away while a set changes is set_lock.h's.
//
// A set is named by a base path (for the derived files "DATA\PROD", whose files are PROD.dat,
// PROD.idx and PROD.inx) and the endings its files may have. While the set changes, a marker
// file stands beside its files: "." + the base's last part + ".tovmu-set", mode 0644 so that
// the directory's owner can finish what a run of root left. It names each target with the
// identity (device and inode) of the old file there, the completed temporary file with its
// identity, and the name the old file is kept under while the renames run: "." + the target's
// last part + ".tovmu-old." + ten letters or digits drawn at random, made exclusively (a hard
// link, or where the file system allows none the old file moved there without replacing
// anything; a name that exists is never reused, a new one is drawn). Nothing is ever put back,
// renamed or removed by a repair unless it still is the file the marker recorded (a regular
// file of that identity, not a link).
//
// The order of an installation, and what each step waits for on disk:
//   1. the new files are complete and synced (ReplacementFile::finish);
//   2. the marker is written in the state installing and synced with its directory entry;
//   3. the old files are kept aside, for a rename that fails;
//   4. the renames; then the kept copies go (no rename is left that could fail and need
//      them), and the directory is synced: the new set is on disk when the installation
//      reports it done;
//   5. the marker goes, its removal left for the directory's next sync.
// A stop or a power cut after 2 leaves a marker whose new files are all on disk, so the next
// run finishes the renames; one after 4 leaves at most the marker (and kept copies), which
// the next run removes. A rename that fails puts the old files back from their kept copies,
// once those and the renames done are on disk and the marker says restoring. Its state says
// what the next run must do:
//   installing  finish the renames whose temporary file is still there, each old file that
//               is not kept aside yet kept aside first (the installation's step 3, with the
//               same marker bookkeeping, so that a stop in the repair is repaired alike and a
//               rename failing in it can still put every old file back), then remove the kept
//               copies;
//   restoring   a rename failed: put the old files back, the cause is recorded. An old file
//               that is at neither its target nor its kept name any more cannot come back:
//               the repair then fails and the marker stays, never a set told restored.
// The marker's layout:
//   "tovmu replacement set 2\n", the state in 10 bytes ("installing", "restoring "), "\n"; then for
//   each file target, old identity, temporary, new identity, kept name, each ended by a NUL byte
//   (an identity is "DEVICE:INODE" in decimal, both empty when there was no old file); "end" and a
//   NUL; then, once restoring, "cause", NUL, the cause, NUL. At most kMarkerLimit bytes.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/file_error.h"
#include "files/replacement_file.h"
#include "files/set_lock.h"

namespace tovmu {

// The largest marker written or read: three files' names with room to spare. A larger file at
// a marker's name is refused unread.
constexpr std::size_t kMarkerLimit = 8 * 1024;

// The set named by the base of `lock`, whose files each end in one of `endings` (".dat", ...).
struct SetNames {
  const SetLock& lock;
  std::span<const std::string_view> endings;
};

// Installs the files, each finished (ReplacementFile::finish), as the set, in their order. Every
// file must be the base's last part and one of the endings, in the base's directory. When a
// step fails, the files already renamed get their old files back and the others are not
// installed; the cause then ends in "the old files were kept", or says what could not be put
// back and that the next run will do it. A kept copy that cannot be removed once every rename
// is done (a failing disk) fails nothing: the new set is in place, the marker stays with its
// cause recorded, so that the next run's repair removes the copy, and `left_over` (when given)
// says so; it is left empty otherwise.
FileStatus InstallAsSet(std::span<ReplacementFile* const> files, const SetNames& set,
                        std::string* left_over = nullptr);

struct SetRepair {
  enum class Outcome {
    kNothingToDo,  // no marker: the set is whole
    kCompleted,    // a run was stopped between its renames; they were finished
    // A run was stopped after its last rename, before its kept copies and its marker were gone
    // (or a power cut took their removal back); they were removed.
    kLeftOversRemoved,
    kRestored,    // a run failed between its renames (cause); its old files were put back
    kTornMarker,  // a run was stopped while it wrote its marker; nothing had been touched
    // A run failed between its renames (cause), and an old file's kept copy was no longer the
    // file it had kept (`file`), so the new set, complete on disk, was installed instead.
    kCompletedInsteadOfPutBack,
  };
  Outcome outcome = Outcome::kNothingToDo;
  std::string cause;  // why the stopped run failed, as it recorded it (may be empty)
  std::string file;   // kCompletedInsteadOfPutBack: the kept name that failed the check
  // kCompleted: some of the renames had been done (otherwise the run stopped before its first).
  bool half_replaced = false;
  // A repair that could not be done; its marker stays for the next try. That includes a set
  // made whole whose kept copies could not be removed (outcome says what was done): the set is
  // not to be replaced again until they are, so they never pile up.
  FileStatus status;
};

// Brings the set back to one whole set when a marker shows that a run stopped while replacing
// it. Only a marker owned by root, by the directory's owner or by the running user is read, and
// only when every name in it is one of the set's own (its targets, and temporary and kept names
// of the program's patterns for them); any other is refused with the marker named, and left.
SetRepair RepairReplacementSet(const SetNames& set);

// What a look at a set's marker, without the set's lock and changing nothing, finds: no
// marker; a marker whose renames are all done, of a set that is whole and new, which stays only
// for the copies of its old files kept beside it that could not be removed (the next run's
// repair removes them); or any other marker (a run stopped before or between its renames, a
// put-back to finish, a torn or foreign marker), which leaves the set to be repaired.
enum class SetMarkerFinding { kNone, kKeptCopiesLeft, kInterrupted };
SetMarkerFinding LookAtSetMarker(std::string_view base);

// The marker's path for a set's base; whether something stands there.
std::string SetMarkerPathFor(std::string_view base);
bool HasSetMarker(std::string_view base);

// The bases (directory prefix + last part) of every marker in the directory that `prefix`
// names ("" for the current directory, otherwise ending in "/"), in directory order.
std::vector<std::string> SetMarkersIn(const std::string& prefix);

// Whether `name` (a last part) is a kept name that InstallAsSet draws for `target_name`.
bool IsKeptNameOf(std::string_view name, std::string_view target_name);

}  // namespace tovmu
