// `tovmu --export CONFIG DATABASE [FILE]`: a database's data file as CSV
// (doorfiles/csv_export.h), on standard output when FILE is "-" or missing, nothing else there;
// into FILE otherwise, replaced whole (a temporary beside it, synced and renamed over it).
// Nothing is written to any file of the database.
#pragma once

#include "app/batch_io.h"
#include "app/csv_command.h"

namespace tovmu {

// io.out takes the CSV as it is (no control code shown otherwise: the CSV is data). The lines
// an import would refuse are named on io.err; they are exported all the same. With FILE, one
// line on io.out says how many lines went there. Refused (kFailure): a missing data file, one
// of more than 32,767 lines, a file that cannot be read or written, a FILE that is one of the
// database's own files or the configuration file. kUsage for an unusable configuration file
// or an unknown database, kSignalBase + n after signal n.
int RunExport(const CsvCommand& command, const BatchStreams& io);

}  // namespace tovmu
