// Menu choice 1: the operator picks a database from the list and its derived files are built
// again from its data file. The build itself is the index builder's (index_builder.h).
#pragma once

#include "catalogue/catalogue.h"
#include "shell/session.h"

namespace tovmu {

// Lists the databases and asks for one (select_database); an answer that is not an entry number
// goes back to the menu without touching anything. Otherwise that entry is indexed.
void reindex_database(Session& session, Catalogue& catalogue);

}  // namespace tovmu
