// What the two batch modes (--reindex and --check) write to and the exit statuses they end with.
// The modes themselves are in batch_reindex.h and batch_check.h; the one-line progress
// indicator is progress_line.h.
#pragma once

#include <ostream>

namespace tovmu {

namespace exit_status {
constexpr int kSuccess = 0;
// Some database was not rebuilt (--reindex), or is not up to date (--check).
constexpr int kFailure = 1;
// The command line or the configuration file cannot be used; nothing was done.
constexpr int kUsage = 2;
// A run ended by signal n exits with kSignalBase + n, as a shell reports a process killed by it.
constexpr int kSignalBase = 128;
}  // namespace exit_status

// Standard output, standard error, and whether the progress indicator may be shown on standard
// error (only when it is a terminal, so mail from cron stays clean).
struct BatchStreams {
  std::ostream& out;
  std::ostream& err;
  bool show_progress = false;
};

}  // namespace tovmu
