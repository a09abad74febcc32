// The columns of a database's CSV form: one per field, at the field's place in the data line,
// and one more for the text past the record's width (the sum of the widths) up to the saved
// line's length; with the names the first row gives them, and the spreadsheet's letter of each
// column for the messages. The export and the import (csv_export.h, csv_import.h) both work
// from this one geometry.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "catalogue/catalogue.h"

namespace tovmu {

struct CsvColumns {
  int field_count = 1;
  std::array<std::size_t, kMaxFields> start{};  // 0-based column of field k + 1
  std::array<std::size_t, kMaxFields> width{};
  std::size_t record_width = 0;  // the sum of the widths
  std::size_t past_room = 0;     // the saved line's columns past the record's width
  // The first row's names, code page 437: field k + 1's at k, the column past the fields' at
  // field_count. A field's is the heading line cut at the field's columns and trimmed, else the
  // name of the index on it, else "Field N"; the last is the heading's text past the record,
  // trimmed, else "Past the fields".
  std::array<std::string, kMaxFields + 1> names;
};

CsvColumns CsvColumnsOf(const CatalogueEntry& entry);

// The spreadsheet's letter of CSV column `column` (from 1): A, B, ... Z, AA, ...
std::string ColumnLetter(int column);

// `text` without the blanks at its end (and, for TrimBlanks, at its start).
std::string_view TrimTrailingBlanks(std::string_view text);
std::string_view TrimBlanks(std::string_view text);

}  // namespace tovmu
