// The index builder: one pass over the current database's data file, with the running line
// counter on screen, that replaces the three derived files together; then the completion
// screen and the rewrite of the configuration file. The files' layout is in derived_files.cpp.
#pragma once

#include "catalogue/catalogue.h"
#include "shell/session.h"

namespace tovmu {

enum class BuildOutcome {
  kBuilt,            // the three files were replaced
  kDataFileMissing,  // nothing was written
  kTooManyLines,     // more than kMaxDataLines lines; nothing was replaced
};

// Builds the derived files of the entry from its data file. New files are written beside the
// old ones under temporary names and renamed over them only when all three are complete, so a
// quit, an error or a full disk leaves the old three as they were. Other failures go to the
// error handler.
BuildOutcome write_derived_files(Session& session, const CatalogueEntry& entry);

// The whole operation on session.current_database: status title, the build, the completion
// screen and the rewrite of the configuration file. A refused build shows why, waits for a key
// and returns false with neither the derived files nor the configuration file changed.
bool try_build_index_files(Session& session, Catalogue& catalogue);

// The same, for callers that go back to the menu either way.
void build_index_files(Session& session, Catalogue& catalogue);

}  // namespace tovmu
