// The catalogue's two menu operations: the numbered list of databases that the selections show
// before they ask for a number, and deleting a database from the catalogue and the
// configuration file. Deleting never touches a database's data or derived files.
#pragma once

#include "catalogue/catalogue.h"
#include "shell/session.h"

namespace tovmu {

// Clears the work region and lists the databases from row 7 as "{n) NAME"; leaves the cursor at
// column 1 of the row below the last one, in light cyan on blue.
void list_databases(Session& session, const Catalogue& catalogue);

// Asks for a database and a confirmation, removes the entry (the later ones move up one) and
// rewrites the configuration file. An answer out of range or "N" changes nothing.
void delete_database(Session& session, Catalogue& catalogue);

}  // namespace tovmu
