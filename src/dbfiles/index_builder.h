// The index builder: one pass over the current database's data file, with the running line
// counter on screen, that replaces the three derived files as one set (derived_set.h); then the
// rewrite of the configuration file and the completion screen. The files' layout is in
// derived_files.cpp.
#pragma once

#include "catalogue/catalogue.h"
#include "shell/session.h"

namespace tovmu {

enum class BuildOutcome {
  kBuilt,            // the three files were replaced
  kDataFileMissing,  // nothing was written
  kTooManyLines,     // more than kMaxDataLines lines; nothing was replaced
};

// Builds the derived files of the entry from its data file. A set that an earlier run left half
// replaced is repaired first (repair_derived_set). New files are written beside the old ones
// under temporary names and installed as one set only when all three are complete, so a quit,
// an error, a full disk or a failed rename leaves the old three as they were; a link standing
// at a derived file's name is replaced, never written through. Other failures go to the error
// handler, their cause saying that the old files were kept. The caller holds the configuration
// lock; the set's own lock (files/set_lock.h) is taken here for the whole build, waiting a
// bounded time for another copy that builds the same files, and a save's rebuild note
// (rebuild_pending.h) goes once the new set is installed.
BuildOutcome write_derived_files(Session& session, const CatalogueEntry& entry);

// The whole operation on catalogue entry `number`: status title, the build, the rewrite of the
// configuration file and then the completion screen, so "Indexing Completed!" means that the
// catalogue is saved (it warns when another database shares the derived files). A refused
// build shows why, waits for a key and returns false with neither the derived files nor the
// configuration file changed.
bool try_build_index_files(Session& session, Catalogue& catalogue, int number);

// The same, for callers that go back to the menu either way.
void build_index_files(Session& session, Catalogue& catalogue, int number);

}  // namespace tovmu
