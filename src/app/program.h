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
};

// `arguments` are the command-line words after the program name. An exception that is none of
// the run's ends (program_end.h) goes through to the caller.
RunResult RunProgram(Machine& machine, const std::vector<std::string>& arguments);

}  // namespace tovmu
