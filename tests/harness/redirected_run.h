// A binary run as a real process without a terminal, as cron runs the program: standard input
// from /dev/null, standard output and standard error captured. The pseudo-terminal runs of the
// end-to-end tests are tests/e2e/pty_terminal.h.
#pragma once

#include <string>
#include <vector>

#include "harness/program_outcome.h"

namespace tovmu::testing {

// Runs `binary` with `arguments` in the current directory and waits for it. Its output goes to
// temporary files outside the current directory (so the directory shows only what the program
// made), read back and removed; standard error goes to `err_fd` instead when that is not -1,
// and `err` is then empty. The status is the exit status, 128 + n when signal n ended it, and
// -1 when the binary could not be started.
ProgramOutcome RunRedirected(const std::string& binary, const std::vector<std::string>& arguments,
                             int err_fd = -1);

}  // namespace tovmu::testing
