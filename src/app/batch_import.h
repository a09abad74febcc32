// `tovmu --import CONFIG DATABASE FILE`: a database's data file replaced by the rows of a CSV
// (doorfiles/csv_import.h), in the edit operation's save form, and its set rebuilt as --reindex
// rebuilds one (BuildDerivedSet), under the same locks: the configuration lock for the whole
// run, the data file's edit lock so that no interactive edit of it is going on, the set's lock
// for the build. The CSV from standard input when FILE is "-".
#pragma once

#include "app/batch_io.h"
#include "app/csv_command.h"

namespace tovmu {

// The data file is replaced only when every row passed, and nothing is changed otherwise:
// each refusal is named on io.err (row and column, up to 20, then a count), and so are the
// values --cut shortened. Refused too, with nothing changed: another copy of the program
// working on the configuration, or editing the data file; a recovery copy of an unsaved edit
// of the data file (the copy would be offered over the imported lines at the next edit, or
// the import would replace the text the copy was made from; the edit is for the operator to
// take or throw away first); a data file written by another program during the import.
// --dry-run reads and checks the CSV, says on io.out what an import would do and changes
// nothing (it takes no lock). One line on io.out when done. A build that fails after the data
// file was replaced says so; the rebuild note it leaves makes the next run rebuild the set.
// `input` is the descriptor FILE "-" reads. kSuccess, kFailure, kUsage (the words, the
// configuration file, an unknown database), kSignalBase + n after signal n.
int RunImport(const CsvCommand& command, const BatchStreams& io, int input);

}  // namespace tovmu
