/*
 * Settles a batch run's last output and its status: a metrics failure, kept as text, can change
 * the status and take the place of the monitoring line.
 */
#include "app/run_report.h"

#include <string>

#include "app/json_report.h"
#include "app/metrics_file.h"
#include "app/nagios_report.h"
#include "platform/program_end.h"

namespace tovmu {

int FinishRun(const RunOutcome& outcome, const BatchOptions& options, const BatchStreams& io,
              int status) {
  std::string unwritten;
  if (!options.metrics_path.empty()) {
    FileStatus written = WriteMetricsFile(options.metrics_path, outcome);
    if (!written.ok()) {
      unwritten = "cannot write the metrics file " + options.metrics_path + ": " + written.cause;
      io.err << kReportPrefix << unwritten << "\n";
      io.err.flush();
      // Any other status already tells more than kFailure would, so it stays.
      if (status == exit_status::kSuccess) {
        status = exit_status::kFailure;
      }
    }
  }
  switch (options.format) {
    case ReportFormat::kPlain:
      break;
    case ReportFormat::kJson:
      // Built from the outcome alone, so a metrics failure shows only on io.err and in the status.
      io.out << JsonReport(outcome);
      break;
    case ReportFormat::kNagios:
      // Line and status are chosen together, so that they agree.
      if (!unwritten.empty()) {
        io.out << NagiosUnknownLine(unwritten);
        status = static_cast<int>(Severity::kUnknown);
      } else {
        io.out << NagiosLine(outcome);
        status = NagiosStatus(outcome);
      }
      break;
  }
  io.out.flush();
  return status;
}

std::string TimeLimitCause(const BatchOptions& options) {
  // Without a limit the text says "0 seconds"; a limit of 1 gives "1 second".
  long long seconds = options.time_limit ? options.time_limit->count() : 0;
  return "the check did not end within " + std::to_string(seconds) +
         (seconds == 1 ? " second" : " seconds");
}

}  // namespace tovmu
