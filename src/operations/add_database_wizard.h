// The add-a-database wizard: question by question, everything the catalogue holds about a new
// database, then the index build that saves it. The questions and their screens are here; the
// build and the configuration rewrite are the index builder's (index_builder.h).
#pragma once

#include "catalogue/catalogue.h"
#include "shell/session.h"

namespace tovmu {

// Fills entry database_count + 1 (the catalogue must have room for it) and indexes it. The
// entry counts only once its build has finished; a build that is refused leaves the catalogue
// as it was. A data file that does not exist is made empty when the operator asks for it at the
// name question, just before the build, so the new database starts with an empty set.
void add_database(Session& session, Catalogue& catalogue);

}  // namespace tovmu
