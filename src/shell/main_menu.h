// Start-up and the main menu: the program's story. The operations behind the menu belong to
// the layers above the shell, which hand them in here (menu_operations.h).
#pragma once

#include <string>
#include <vector>

#include "shell/menu_operations.h"
#include "shell/session.h"

namespace tovmu {

// The start-up check of the command line. Prints the usage message and throws ProgramEnd when
// the argument is missing or the file is missing or holds fewer than 2 bytes; nothing is
// created or opened for writing. A file that cannot be opened ends the run with a report.
void check_command_line(Session& session, const std::vector<std::string>& arguments);

// Runs the main menu until the program ends (by exception).
[[noreturn]] void main_menu(Session& session, MenuOperations& operations);

// The quit handler's screen work: print region 1-25, cleared in the colours in force.
void quit_handler(Session& session);

}  // namespace tovmu
