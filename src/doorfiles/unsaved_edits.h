// The databases with an unsaved edit: a recovery copy (recovery_copy.h) of the running user's
// beside a data file, which the start-up's note and the batch modes' reports name, with the
// words they name it in. The offer of the copy at the next edit is the edit operation's
// (operations/edit_recovery.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "doorfiles/derived_set_names.h"

namespace tovmu {

// The time of the recovery copy of the database's data file (CopyTimeText), when it has a copy
// of the running user's that belongs to it; nothing otherwise (damaged or foreign copies
// included, which the next edit names).
std::optional<std::string> UnsavedEditTime(std::string_view database_name);
// The same for a walk that has the database's names already.
std::optional<std::string> UnsavedEditTime(const DerivedSetNames& names);

// The databases of the catalogue with such a copy, each with the copy's time, but for those
// another copy of the program is editing now (it holds the file's edit lock).
struct UnsavedEdit {
  std::string database_name;
  std::string copy_time;
};
std::vector<UnsavedEdit> UnsavedEditsOf(const Catalogue& catalogue);

// The batch modes' words for such a copy: "unsaved edit (recovery copy of TIME)".
std::string UnsavedEditVerdict(std::string_view copy_time);

// The start-up's note naming them; empty when there are none.
std::string UnsavedEditsNote(const std::vector<UnsavedEdit>& edits);

}  // namespace tovmu
