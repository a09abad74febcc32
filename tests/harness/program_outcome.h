// What one run of the program, or of one of its batch modes in-process, ended with: the exit
// status and everything written to standard output and standard error. The runs themselves are
// RunRedirected (redirected_run.h, a real process) and RunBatchMode (batch_fixture.h).
#pragma once

#include <string>

namespace tovmu::testing {

struct ProgramOutcome {
  int status = -1;  // -1: the run did not happen
  std::string out;
  std::string err;
};

}  // namespace tovmu::testing
