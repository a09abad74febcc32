// One run of TOVMU on a machine: start-up, the main menu and its operations, and the way the
// run ended. main.cpp runs it on the terminal, the tests on the headless display.
#pragma once

#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/program_end.h"

namespace tovmu {

struct RunResult {
  int status = exit_status::kSuccess;  // the process exit status
  bool keep_screen = false;            // the final screen stays visible after the end
  std::string report;                  // a plain message for standard error, or empty
  bool script_exhausted = false;       // headless runs only: the key script ran out
};

// `arguments` are the command-line words after the program name.
RunResult RunProgram(Machine& machine, const std::vector<std::string>& arguments);

}  // namespace tovmu
