// `tovmu --reindex CONFIG [NAME...]`: the derived files of every database of the configuration
// file, or of the named ones, rebuilt without a terminal by the index build's own core
// (BuildDerivedSet), so the files are the same bytes as menu choice 1 gives and are replaced
// the same way. The read-only comparison is batch_check.h.
#pragma once

#include <string>
#include <vector>

#include "app/batch_io.h"
#include "app/batch_options.h"

namespace tovmu {

// Reads and validates the configuration file as the start-up does, never rewriting it (nor
// creating it when it is missing). Names are matched against the databases' names ignoring the
// case of a-z; one that matches none is refused before anything is built (kUsage). Each
// database selected is rebuilt in catalogue order, once, with one line on io.out (its name and
// the number of lines indexed); a failure (missing data file, more than 32,767 lines, a file
// that cannot be read or written, a full disk) is reported on io.err with the file and the
// reason, that database's old files stay whole, and the run goes on with the next one.
// Control codes in what it prints (a name, a path) are shown in their visible form
// (app/visible_streams.h). Returns kSuccess when every database selected was rebuilt, kFailure
// otherwise, kUsage for an unusable configuration file or an unknown name, kSignalBase + n after
// signal n. With options.format kJson the report lines give way to one JSON document at the end
// (json_report.h), and options.metrics_path names a metrics file to write (metrics_file.h), as
// --check does (batch_check.h).
int RunReindex(const std::string& config_path, const std::vector<std::string>& names,
               const BatchStreams& io, const BatchOptions& options = {});

}  // namespace tovmu
