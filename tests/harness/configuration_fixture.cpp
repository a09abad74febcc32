/*
 * Builds database descriptions for tests and turns a list of them into the text of a configuration
 * file. ConfigurationText goes over the list once per section, since the file groups its lines by
 * section and not by database. Each section must therefore keep the list's order, which is all
 * that ties a width line or heading to its name.
 */
#include "harness/configuration_fixture.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "harness/scratch_directory.h"

namespace tovmu::testing {
namespace {

// The file's integer form, written out here on its own rather than through the program's
// formatter, so a fault in one shows against the other: "-" or a blank, the digits, a blank.
std::string FormatInteger(long value) {
  // The sign takes the place of the leading blank: 20 gives " 20 " and -5 gives "-5 ".
  std::string text(1, value < 0 ? '-' : ' ');
  text += std::to_string(std::labs(value));
  text += ' ';
  return text;
}

}  // namespace

std::string ConfigurationText(const std::vector<FixtureDatabase>& databases) {
  std::vector<std::string> lines = {"Tovrel Door configuration", "Sysop: Test Sysop",
                                    FormatInteger(static_cast<long>(databases.size()))};
  for (const FixtureDatabase& d : databases) {
    lines.push_back(d.name);
    lines.push_back(FormatInteger(d.index_field_1));
    lines.push_back(d.index_name_1);
    lines.push_back(FormatInteger(d.index_field_2));
    lines.push_back(d.index_name_2);
  }
  for (const FixtureDatabase& d : databases) {
    lines.push_back(FormatInteger(static_cast<long>(d.widths.size())));
    std::string widths;
    for (std::size_t k = 0; k < d.widths.size(); ++k) {
      widths += FormatInteger(d.widths[k]);
      // No comma follows the last width: 4, 3, 2 become " 4 , 3 , 2 ", and the blank added below
      // makes two at the end.
      if (k + 1 < d.widths.size()) {
        widths += ",";
      }
    }
    lines.push_back(widths + " ");
  }
  lines.push_back("Welcome to the catalogue");
  lines.push_back("Select a database");
  for (const FixtureDatabase& d : databases) {
    lines.push_back(d.description);
  }
  for (const FixtureDatabase& d : databases) {
    lines.push_back(d.heading);
  }
  for (const char* line :
       {"Y", "C:\\TOVREL\\", "Item one", "Item two", "Closing one", "Closing two", "Goodbye"}) {
    lines.push_back(line);
  }
  return CrLfLines(lines);
}

FixtureDatabase NarrowDatabase(std::string name) {
  FixtureDatabase database;
  database.name = std::move(name);
  database.widths = {4, 3, 2};
  return database;
}

std::vector<FixtureDatabase> DatabasesNamed(const std::vector<std::string>& names) {
  std::vector<FixtureDatabase> databases;
  for (const std::string& name : names) {
    // Whatever is not set here keeps the defaults of FixtureDatabase, widths and index fields
    // included.
    FixtureDatabase d;
    d.name = name;
    d.description = name + " products";
    databases.push_back(d);
  }
  return databases;
}

}  // namespace tovmu::testing
