// The catalogue: the databases of the configuration file and the door's settings lines, held
// for the whole run. Room for ten entries of five fields, as the file format has.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_identity.h"

namespace tovmu {

constexpr int kMaxDatabases = 10;
constexpr int kMaxFields = 5;
constexpr int kMaxCombinedWidth = 79;
// A database's data file is its name followed by this ending, which the name itself leaves out.
constexpr std::string_view kDataFileEnding = ".TXT";

struct CatalogueEntry {
  std::string database_name;  // data file without ".TXT"
  int index_field_1 = 1;
  std::string index_name_1;
  int index_field_2 = 1;
  std::string index_name_2;
  int field_count = 1;
  std::array<int, kMaxFields> field_width{};  // field k's width at field_width[k - 1]
  std::string description;
  std::string heading;

  int width_of(int field) const { return field_width[static_cast<std::size_t>(field - 1)]; }
  // Column (from 1) where the field starts: 1 + the widths before it.
  int start_of(int field) const;
};

struct DoorSettings {
  std::string text_line_1, text_line_2, text_line_3, text_line_4;
  std::string option_letter, path_line;
  std::string item_1, item_2;
  std::string text_line_5, text_line_6, text_line_7;
};

struct Catalogue {
  int database_count = 0;
  std::array<CatalogueEntry, kMaxDatabases> entries;  // entry n at entries[n - 1]
  DoorSettings settings;
  // The configuration file as this catalogue last read or wrote it, for
  // configuration_changed_on_disk (configuration_file.h).
  FileIdentity on_disk;

  CatalogueEntry& entry(int number) { return entries[static_cast<std::size_t>(number - 1)]; }
  const CatalogueEntry& entry(int number) const {
    return entries[static_cast<std::size_t>(number - 1)];
  }
};

// The text with each a-z turned into A-Z (files/ascii_case.h); every other byte stays, nothing
// is trimmed.
std::string upper_case_key(std::string_view text);

}  // namespace tovmu
