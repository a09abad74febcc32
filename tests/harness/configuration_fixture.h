// Configuration files for tests, written out line by line in the file's own format, so a test
// can state a catalogue in a few words and get the bytes the program reads.
#pragma once

#include <string>
#include <vector>

namespace tovmu::testing {

struct FixtureDatabase {
  std::string name;
  std::vector<int> widths = {20, 50, 9};
  int index_field_1 = 1;
  std::string index_name_1 = "Manufacturer";
  int index_field_2 = 2;
  std::string index_name_2 = "Item";
  std::string description = "Products";
  std::string heading = " Manufacturer       Item";
};

// The file for these databases, CR LF lines, door settings lines with fixed sample texts.
std::string ConfigurationText(const std::vector<FixtureDatabase>& databases);

// A database of three narrow fields (4, 3 and 2 characters), the layout the operations' tests
// use.
FixtureDatabase NarrowDatabase(std::string name);

// Databases named by the given names, with the default layout.
std::vector<FixtureDatabase> DatabasesNamed(const std::vector<std::string>& names);

}  // namespace tovmu::testing
