// A binary run as a real process without a terminal, as cron runs the program: standard input
// from /dev/null, standard output and standard error captured. The pseudo-terminal runs of the
// end-to-end tests are tests/e2e/pty_terminal.h.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "harness/program_outcome.h"

namespace tovmu::testing {

// What standard output is in the run: a file read back, one that takes nothing (/dev/full), or
// none at all.
enum class StandardOutput { kCaptured, kFull, kClosed };

struct Redirection {
  int err_fd = -1;  // standard error to this descriptor instead of being captured
  StandardOutput out = StandardOutput::kCaptured;
  // A run still going after this long is killed (SIGKILL) and says so in timed_out, so a run
  // that hangs fails its test instead of holding the suite; zero waits for ever.
  std::chrono::milliseconds limit{0};
};

struct RedirectedOutcome : ProgramOutcome {
  bool timed_out = false;
};

// Runs `binary` with `arguments` in the current directory and waits for it. Its output goes to
// temporary files outside the current directory (so the directory shows only what the program
// made), read back and removed; `err` is empty when standard error went to `err_fd`. The status
// is the exit status, 128 + n when signal n ended it, and -1 when the binary could not be
// started.
RedirectedOutcome RunRedirected(const std::string& binary,
                                const std::vector<std::string>& arguments, const Redirection& how);
inline ProgramOutcome RunRedirected(const std::string& binary,
                                    const std::vector<std::string>& arguments, int err_fd = -1) {
  return RunRedirected(binary, arguments, Redirection{.err_fd = err_fd});
}

}  // namespace tovmu::testing
