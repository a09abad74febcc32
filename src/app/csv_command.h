// The words of `tovmu --export` and `tovmu --import`: the configuration file, the database
// (its name, any case, or its number), the CSV file ("-" for the standard stream) and the
// options of each, checked here so that a run never starts on words it would misread. What the
// two runs do is batch_export.h's and batch_import.h's.
#pragma once

#include <string>
#include <vector>

#include "doorfiles/csv_export.h"
#include "doorfiles/csv_import.h"

namespace tovmu {

struct CsvCommand {
  std::string config_path;
  std::string database;    // as given: a name or a number
  std::string file = "-";  // "-": standard output (export) or standard input (import)
  CsvExportOptions export_options;
  CsvImportOptions import_options;
  bool sort = false;     // import: sorted on the leftmost field first
  bool dry_run = false;  // import: what it would do, nothing changed
};

// `words` are those after --export (import false) or --import. Options may stand anywhere among
// the other words, and "--" ends them. Returns what is wrong, for the usage message; empty
// when the words are good, with `command` filled.
std::string ParseCsvCommand(bool import, const std::vector<std::string>& words,
                            CsvCommand& command);

}  // namespace tovmu
