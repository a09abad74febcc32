// The note that a database's data file was saved and its derived files are not yet rebuilt
// from it: "." + the base's last part + ".tovmu-rebuild", beside the derived files, written and
// synced before the edit operation replaces the data file and removed once a build has
// installed the new set. A run stopped in between (killed, a power cut) leaves it, so the next
// run knows which database's index files are stale and rebuilds them. The set itself is
// derived_set.h's business.
#pragma once

#include <string>
#include <string_view>

#include "doorfiles/derived_set_names.h"
#include "files/file_error.h"

namespace tovmu {

// Writes the note. One that stands there already is kept as it is.
FileStatus mark_rebuild_pending(std::string_view database_name);

// Whether a note of this program's stands there: a regular file, not a link, owned by root, by
// the directory's owner or by the running user (a note of anybody else is not obeyed).
bool rebuild_pending(std::string_view database_name);
// The same for a walk that has the set's names already.
bool rebuild_pending(const DerivedSetNames& names);

// Removes the note, if there is one; the caller holds the set's lock and has just installed a
// set built from the data file as it is now.
void clear_rebuild_pending(std::string_view database_name);
// The same for a build that has the set's names already.
void clear_rebuild_pending(const DerivedSetNames& names);

// The note's path.
std::string RebuildPendingPathFor(std::string_view database_name);

// The note around a save: written when made; removed again when it goes unless keep() was
// called, so a save that fails (and unwinds, or returns without replacing the data file) leaves
// no note, while a run stopped between the save and the build leaves it.
class RebuildNote {
 public:
  // Should the note fail to be written, the save goes ahead all the same: the data file, in
  // the same directory, then most likely fails too, and says why.
  explicit RebuildNote(std::string_view database_name);
  ~RebuildNote();
  RebuildNote(const RebuildNote&) = delete;
  RebuildNote& operator=(const RebuildNote&) = delete;

  // The data file was replaced: the note stays until a build removes it.
  void keep() { written_ = false; }

 private:
  std::string path_;  // the note's
  bool written_ = false;
};

}  // namespace tovmu
