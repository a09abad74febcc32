// Start-up and the main menu: the program's story. The operations behind the menu belong to
// the layers above the shell, which hand them in here.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/session.h"

namespace tovmu {

struct MenuOperations {
  std::function<void(Session&)> read_configuration;  // ends the program itself on a failure
  std::function<int()> database_count;
  std::function<void(Session&)> list_databases;
  std::function<void(Session&)> build_index_files;  // on session.current_database
  std::function<void(Session&)> add_database;       // the wizard for entry count + 1
  std::function<void(Session&)> delete_database;
  std::function<void(Session&)> edit_database;  // empty until the edit operation exists
};

// The start-up check of the command line. Prints the usage message and throws ProgramEnd when
// the argument is missing or the file holds fewer than 2 bytes.
void check_command_line(Session& session, const std::vector<std::string>& arguments);

// Runs the main menu until the program ends (by exception).
[[noreturn]] void main_menu(Session& session, const MenuOperations& operations);

// The quit handler's screen work: print region 1-25, cleared in the colours in force.
void quit_handler(Session& session);

}  // namespace tovmu
