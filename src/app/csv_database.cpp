/*
 * Finds the one database a CSV run works on. The configuration is read into the caller's catalogue
 * first, and the word is then matched against its entries; these count from 1, which leaves 0 free
 * to mean no match. Each refusal ends with the caller's outcome words and returns kUsage.
 */
#include "app/csv_database.h"

#include <ostream>

#include "catalogue/configuration_file.h"
#include "files/ascii_case.h"
#include "platform/program_end.h"

namespace tovmu {
namespace {

// The entry the word names: a name first (a database may be called "2"), then a number.
int NumberNamed(const Catalogue& catalogue, const std::string& word) {
  for (int i = 1; i <= catalogue.database_count; ++i) {
    if (SameIgnoringAsciiCase(word, catalogue.entry(i).database_name)) {
      return i;
    }
  }
  // At most two digits reach std::stoi, so it cannot overflow: "07" finds entry 7, "007" finds
  // none. The word must not be empty, as std::stoi throws on that; ParseCsvCommand refuses empty
  // words beforehand.
  if (word.size() <= 2 && word.find_first_not_of("0123456789") == std::string::npos) {
    const int number = std::stoi(word);
    if (number >= 1 && number <= catalogue.database_count) {
      return number;
    }
  }
  return 0;
}

}  // namespace

int FindCsvDatabase(const std::string& config_path, const std::string& database,
                    const BatchStreams& io, const std::string& outcome, Catalogue& catalogue,
                    int& number) {
  FileStatus read = read_configuration(config_path, catalogue);
  if (!read.ok()) {
    io.err << kReportPrefix << read.cause << "; " << outcome << "\n";
    return exit_status::kUsage;
  }
  number = NumberNamed(catalogue, database);
  if (number != 0) {
    return exit_status::kSuccess;
  }
  io.err << kReportPrefix << "no database named \"" << database << "\" in " << config_path << "; ";
  if (catalogue.database_count == 0) {
    io.err << "it lists no databases";
  } else {
    io.err << "its databases are";
    for (int i = 1; i <= catalogue.database_count; ++i) {
      io.err << " " << i << " " << catalogue.entry(i).database_name
             << (i < catalogue.database_count ? "," : "");
    }
  }
  io.err << "; " << outcome << "\n";
  return exit_status::kUsage;
}

}  // namespace tovmu
