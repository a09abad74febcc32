// The three derived files of a database replaced and repaired as one set, so the door never
// reads a new record file beside an old index. How a set is replaced and what a stopped run
// leaves are shell/replacement_set.h's; the files' names and layout are derived_files.h's.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "shell/file_error.h"
#include "shell/replacement_file.h"

namespace tovmu {

struct DerivedSetRepair {
  bool repaired = false;  // a stopped run's set was finished or put back
  std::string report;     // what was done, in words for the operator; empty when nothing
  FileStatus status;      // a repair that could not be done; it is tried again next time
};

// Finds out whether a run stopped while it replaced the derived files of the database (by its
// `database_name`, as the catalogue holds it) and makes the set whole again: the renames are
// finished when the run was stopped between them, the old files are put back when a rename
// had failed. To be called at start-up for every database and before the set is written; the
// caller holds the configuration lock.
DerivedSetRepair repair_derived_set(std::string_view database_name);

// Installs the three finished files (records, primary index, secondary index) as the set of
// the database. A failure's cause says whether the old files were kept.
FileStatus install_derived_set(std::span<ReplacementFile* const> files,
                               std::string_view database_name);

}  // namespace tovmu
