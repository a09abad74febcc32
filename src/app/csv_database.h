// The database an --export or an --import works on: the configuration file read and checked as
// the start-up reads it (never rewritten), and the database found in it by its name (any case
// of a-z) or by its number in the list. The runs themselves are batch_export.h's and
// batch_import.h's.
#pragma once

#include <string>

#include "app/batch_io.h"
#include "catalogue/catalogue.h"

namespace tovmu {

// kSuccess with `number` set; kUsage, said on io.err with the databases there are, when the
// file cannot be used or names no such database. `outcome` ends the refusal's last line
// ("nothing was exported").
int FindCsvDatabase(const std::string& config_path, const std::string& database,
                    const BatchStreams& io, const std::string& outcome, Catalogue& catalogue,
                    int& number);

}  // namespace tovmu
