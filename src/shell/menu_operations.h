// The operations behind the main menu's choices, one per choice. The shell only shows the menu
// and dispatches; each operation owns its whole road of screens and returns to the menu when it
// is done. The program (app/program.cpp) supplies them, wired to the run's catalogue; the
// menu's tests supply stand-ins.
#pragma once

#include "shell/session.h"

namespace tovmu {

class MenuOperations {
 public:
  virtual ~MenuOperations() = default;

  // Choice 1: pick a database and rebuild its derived files.
  virtual void reindex_database(Session& session) = 0;
  // Whether choice 2 may run: the catalogue has room for another database. While false the
  // menu ignores the choice and shows itself again.
  virtual bool can_add_database() const = 0;
  // Choice 2: the wizard for the next entry.
  virtual void add_database(Session& session) = 0;
  // Choice 3: pick a database and remove it from the configuration file.
  virtual void delete_database(Session& session) = 0;
  // Choice 4: pick a database, edit its data file, save and reindex it.
  virtual void edit_database(Session& session) = 0;
};

}  // namespace tovmu
