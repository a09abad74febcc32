// Menu choice 3: removing a database from the catalogue and the configuration file. Deleting
// never touches a database's data or derived files.
#pragma once

#include "catalogue/catalogue.h"
#include "shell/session.h"

namespace tovmu {

// Asks for a database and a confirmation, removes the entry (the later ones move up one) and
// rewrites the configuration file. An answer out of range or "N" changes nothing.
void delete_database(Session& session, Catalogue& catalogue);

}  // namespace tovmu
