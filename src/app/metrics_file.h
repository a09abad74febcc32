// The run's figures as a metrics file in the Prometheus text format, for a node exporter's
// textfile collector, replaced whole (files/replacement_file.h) so that the collector never
// reads half of one. The figures are check_outcome.h's; the layout, as the file gets it:
//
//   # HELP tovmu_database_status ...          then, for each metric, its TYPE (gauge) and one
//   # TYPE tovmu_database_status gauge        sample per database:
//   tovmu_database_status{configuration="tovrel.cfg",mode="check",database="HARDWARE"} 0
//
// tovmu_database_status (0 OK, 1 warning, 2 critical), tovmu_database_lines,
// tovmu_set_build_time_seconds and tovmu_data_file_time_seconds (seconds since the epoch; no
// sample when there is no such file), then the run's own: tovmu_run_status (0-3, the plugin's
// numbers), tovmu_run_databases, tovmu_run_time_seconds (when the run ended) and
// tovmu_run_duration_seconds. The configuration and mode labels keep apart the files of two
// boards and of --check and --reindex in one collector's directory. A label value escapes
// backslash, double quote and line feed as the format says (\\, \", \n); a byte that is not
// part of valid UTF-8 becomes U+FFFD, since the format is UTF-8. Lines end in a line feed.
#pragma once

#include <string>

#include "app/check_outcome.h"
#include "files/file_error.h"

namespace tovmu {

// The file's text.
std::string MetricsText(const RunOutcome& outcome);

// Replaces the file at `path` with MetricsText: a temporary beside it, synced, renamed over
// it; a link at the name is replaced, not written through. On failure the old file stays.
FileStatus WriteMetricsFile(const std::string& path, const RunOutcome& outcome);

}  // namespace tovmu
