// The end of a batch run, the same for --check and --reindex: the metrics file written first
// (metrics_file.h), then the report on standard output in the form asked for, when that form is
// written once at the end (the monitoring plugin's line, the JSON document; the plain lines
// went out as the run went), and the run's exit status in that form.
#pragma once

#include "app/batch_io.h"
#include "app/batch_options.h"
#include "app/check_outcome.h"

namespace tovmu {

// `status` is the run's plain exit status. A metrics file that cannot be written is said on
// io.err and turns kSuccess into kFailure, and the plugin's status into UNKNOWN, its line saying
// why. The plugin's form returns its own status (nagios_report.h); the others `status`.
int FinishRun(const RunOutcome& outcome, const BatchOptions& options, const BatchStreams& io,
              int status);

// The time limit's words, for the report and the emergency end (deadline_watch.h): "the check
// did not end within N seconds".
std::string TimeLimitCause(const BatchOptions& options);

}  // namespace tovmu
