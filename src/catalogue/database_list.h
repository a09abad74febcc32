// The numbered list of databases that the selections of the menu operations show before they
// ask for a number. Deleting a database is delete_database.h.
#pragma once

#include "catalogue/catalogue.h"
#include "shell/session.h"

namespace tovmu {

// Clears the work region and lists the databases from row 7 as "{n) NAME"; leaves the cursor at
// column 1 of the row below the last one, in light cyan on blue.
void list_databases(Session& session, const Catalogue& catalogue);

}  // namespace tovmu
