// The options the batch modes take besides their words: the form of the report on standard
// output, a metrics file to write, the check's time limit. The command line sets them
// (command_line.h); the modes render their outcome (check_outcome.h) accordingly.
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace tovmu {

enum class ReportFormat {
  kPlain,   // one line per database, as a person reads it
  kNagios,  // the monitoring plugin's one line and exit statuses 0-3 (--check only)
  kJson,    // one JSON document
};

struct BatchOptions {
  ReportFormat format = ReportFormat::kPlain;
  std::string metrics_path;                        // empty: no metrics file
  std::optional<std::chrono::seconds> time_limit;  // --check only
};

// The most seconds --timeout takes: a day.
constexpr int kMaxTimeLimitSeconds = 24 * 60 * 60;

}  // namespace tovmu
