// The index builder on the screen: the build of the current database's derived set
// (doorfiles/derived_build.h) with the running line counter and the quit-key step, its failures
// handed to the error handler; then the rewrite of the configuration file and the completion
// screen. The files' layout is in doorfiles/derived_files.cpp.
#pragma once

#include <string>

#include "catalogue/catalogue.h"
#include "shell/session.h"

namespace tovmu {

enum class BuildOutcome {
  kBuilt,            // the three files were replaced
  kDataFileMissing,  // nothing was written
  kTooManyLines,     // more than kMaxDataLines lines; nothing was replaced
  // A failure that the armed error handler passes over (a file that went missing, 53): the
  // build did not complete and the old files stay.
  kFailed,
};

// Builds the derived files of the entry from its data file (BuildDerivedSet), the counter on
// row 20 ("Indexing Item :" and the lines read) and the machine's step, where F1 is noticed,
// after every line, before every piece of the data file and while the set lock is waited for.
// A failure goes to the error handler with its number, location and cause (which says whether
// the old files were kept). The caller holds the configuration lock.
BuildOutcome write_derived_files(Session& session, const CatalogueEntry& entry);

// The whole operation on catalogue entry `number`: status title, the build, the rewrite of the
// configuration file and then the completion screen, so "Indexing Completed!" means that the
// catalogue is saved (it warns when another database shares the derived files). A refused
// build shows why, waits for a key and returns false with neither the derived files nor the
// configuration file changed.
bool try_build_index_files(Session& session, Catalogue& catalogue, int number);

// The end screen of a build refused before it changed anything, in the place of the completion
// screen: rows 3-25 cleared, the reason, that the index files and the configuration file were
// left as they were, and a key to go back.
void show_build_refusal(Session& session, const std::string& reason);

// The same, for callers that go back to the menu either way.
void build_index_files(Session& session, Catalogue& catalogue, int number);

}  // namespace tovmu
