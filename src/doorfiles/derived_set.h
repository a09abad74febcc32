// The three derived files of a database replaced and repaired as one set, so the door never
// reads a new record file beside an old index. How a set is replaced and what a stopped run
// leaves are files/replacement_set.h's, its lock files/set_lock.h's; the files' names and
// layout are derived_files.h's. A data file saved but not yet indexed is rebuild_pending.h's.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "doorfiles/derived_set_names.h"
#include "files/file_error.h"
#include "files/replacement_file.h"
#include "files/set_lock.h"

namespace tovmu {

struct DerivedSetRepair {
  bool repaired = false;  // a stopped run's set was finished or put back
  std::string report;     // what was done, in words for the operator; empty when nothing
  FileStatus status;      // a repair that could not be done; it is tried again next time
};

// Takes the set lock of the database's derived files (by their base name), waiting a bounded
// time for another copy of the program (SetLock::take).
FileStatus lock_derived_set(SetLock& lock, const DerivedSetNames& names,
                            const std::function<void()>& step = {});

// Finds out whether a run stopped while it replaced the derived files of the set that `lock`
// holds and makes the set whole again: the renames are finished when the run was stopped
// between them, the old files are put back when a rename had failed. `shown_name` is the
// database's name in the report. Called before the set is written.
DerivedSetRepair repair_locked_derived_set(const SetLock& lock, std::string_view shown_name);

// The same under a lock of its own, taken and given back here, for the database of that name
// (as the catalogue holds it).
DerivedSetRepair repair_derived_set(std::string_view database_name,
                                    const std::function<void()>& step = {});

// The repair of every set a stopped run may have left: those of the catalogue's databases,
// then those whose marker stands in the current directory or in a directory of one of the
// catalogue's databases without belonging to any of them (the add-database wizard builds a new
// database's files before the catalogue names it). Only the repairs that did or found
// something come back, in that order. The caller holds the configuration lock.
std::vector<DerivedSetRepair> repair_all_derived_sets(const Catalogue& catalogue,
                                                      const std::function<void()>& step = {});
// The same for a walk that has the names of the catalogue's sets already (DerivedSetNamesOf of
// the catalogue).
std::vector<DerivedSetRepair> repair_all_derived_sets(std::span<const DerivedSetNames> sets,
                                                      const std::function<void()>& step = {});

// Installs the three finished files (records, primary index, secondary index) as the set that
// `lock` holds. A failure's cause says whether the old files were kept. `left_over` tells of
// copies of the old files that could not be removed once the new set was in place
// (InstallAsSet); the next run removes them.
FileStatus install_derived_set(std::span<ReplacementFile* const> files, const SetLock& lock,
                               std::string* left_over = nullptr);

// What --check says of a database whose set carries a marker of a run stopped before its set
// was whole: interrupted, and the run that repairs it; empty when there is no such marker.
std::string interrupted_set_note(const DerivedSetNames& names, std::string_view config_path);

// What --check says of a database whose set is whole and new but whose marker stays for the
// copies of its old files that could not be removed (files/replacement_set.h,
// kKeptCopiesLeft): "kept copies: ..." and the run that removes them; empty otherwise.
std::string kept_copies_note(const DerivedSetNames& names, std::string_view config_path);

}  // namespace tovmu
