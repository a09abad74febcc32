// What the two batch modes (--reindex and --check) write to. The exit statuses they end with
// are every layer's (platform/program_end.h); the modes themselves are in batch_reindex.h and
// batch_check.h; the one-line progress indicator is progress_line.h.
#pragma once

#include <ostream>

#include "platform/program_end.h"

namespace tovmu {

// Standard output, standard error, and whether the progress indicator may be shown on standard
// error (only when it is a terminal, so mail from cron stays clean).
struct BatchStreams {
  std::ostream& out;
  std::ostream& err;
  bool show_progress = false;
};

}  // namespace tovmu
