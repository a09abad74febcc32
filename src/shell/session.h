// The shell's state for one run of the program: the console, the error handler, the
// configuration path and the last answer. What an operation works on (a database's entry
// number, the frame's mode) is its parameter, not a field here.
#pragma once

#include <string>

#include "shell/console.h"
#include "shell/error_handler.h"

namespace tovmu {

struct Session {
  explicit Session(Machine& machine) : console(machine), errors(console) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Console console;
  ErrorHandler errors;
  std::string config_path;
  std::string answer;   // the characters typed into the last input field
  int input_width = 1;  // the most characters the field accepts
  int field_row = 1;    // where the field began (save_cursor)
  int field_column = 1;
};

}  // namespace tovmu
