#include "doorfiles/csv_columns.h"

#include <cstdint>
#include <cstring>

#include "doorfiles/data_file_lines.h"

namespace tovmu {
namespace {

// The text of columns [start, start + width) of `line`, shortened to what the line holds.
std::string_view Cut(std::string_view line, std::size_t start, std::size_t width) {
  return start < line.size() ? line.substr(start, width) : std::string_view();
}

}  // namespace

std::string_view TrimTrailingBlanks(std::string_view text) {
  // Eight blanks at a time, then byte by byte: a field is mostly its padding, and the
  // library's search looks each byte up in a set of one.
  constexpr std::uint64_t kBlanks = 0x2020202020202020;
  std::size_t end = text.size();
  for (std::uint64_t word = 0; end >= 8; end -= 8) {
    std::memcpy(&word, text.data() + end - 8, 8);
    if (word != kBlanks) {
      break;
    }
  }
  while (end > 0 && text[end - 1] == ' ') {
    --end;
  }
  return text.substr(0, end);
}

std::string_view TrimBlanks(std::string_view text) {
  text = TrimTrailingBlanks(text);
  return text.substr(std::min(text.size(), text.find_first_not_of(' ')));
}

CsvColumns CsvColumnsOf(const CatalogueEntry& entry) {
  CsvColumns columns;
  columns.field_count = entry.field_count;
  const std::string_view heading = entry.heading;
  for (int field = 1; field <= entry.field_count; ++field) {
    const auto k = static_cast<std::size_t>(field - 1);
    columns.start[k] = columns.record_width;
    columns.width[k] = static_cast<std::size_t>(entry.width_of(field));
    columns.record_width += columns.width[k];
    std::string_view name = TrimBlanks(Cut(heading, columns.start[k], columns.width[k]));
    if (name.empty() && field == entry.index_field_1) {
      name = TrimBlanks(entry.index_name_1);
    }
    if (name.empty() && field == entry.index_field_2) {
      name = TrimBlanks(entry.index_name_2);
    }
    columns.names[k] = name.empty() ? "Field " + std::to_string(field) : std::string(name);
  }
  const auto saved = static_cast<std::size_t>(kSavedLineLength);
  columns.past_room = saved > columns.record_width ? saved - columns.record_width : 0;
  std::string_view past = TrimBlanks(Cut(heading, columns.record_width, std::string_view::npos));
  columns.names[static_cast<std::size_t>(entry.field_count)] =
      past.empty() ? "Past the fields" : std::string(past);
  return columns;
}

std::string ColumnLetter(int column) {
  std::string letters;
  for (; column > 0; column = (column - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  }
  return letters;
}

}  // namespace tovmu
