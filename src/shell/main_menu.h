// The main menu and the quit handler's screen. The operations behind the menu belong to the
// layers above the shell, which hand them in here (menu_operations.h); the start-up's check of
// the command line is the program's (app/command_line.h), the frame is frame.h.
#pragma once

#include "shell/menu_operations.h"
#include "shell/session.h"

namespace tovmu {

// Runs the main menu until the program ends (by exception).
[[noreturn]] void main_menu(Session& session, MenuOperations& operations);

// The quit handler's screen work: print region 1-25, cleared in the colours in force.
void quit_handler(Session& session);

}  // namespace tovmu
