// Layout of the derived files. The door program reads them, so every byte here is fixed.
//
// Names: the data file is database_name + ".TXT"; the base name is that up to its first ".";
// the files are base + ".dat", base + ".idx" and base + ".inx", endings in lower case.
//
// Keys: field k of a data line covers the columns from S(k) = 1 + W(1) + ... + W(k-1) for W(k)
// columns. A key is the text of its field as far as the line holds it (shorter, or empty, when
// the line ends early), with a-z turned into A-Z and nothing else changed; blanks are kept.
//
// Record file (.dat): one 80-byte record per data line, in line order, no header: the line
// left-justified, padded with blanks (0x20) or cut after its 80th byte.
//
// Primary index (.idx): records of K1 + 2 bytes, K1 the width of the first index field:
//   bytes 0 .. K1-1   the first key, left-justified, blank-padded;
//   bytes K1, K1+1    the number of its line (1-based record number in the .dat), a 16-bit
//                     signed integer, low byte first.
// A record is written for each line whose first key differs (exactly, before padding) from the
// key of the record written before it; before the first line that key is empty, so leading
// lines with an empty first key get no record. Line numbers rise from record to record.
//
// Secondary index (.inx): one record of K2 bytes per data line, in line order: the second key,
// left-justified and blank-padded, K2 the width of the second index field. Record r of the
// .inx belongs to record r of the .dat.
#include "dbfiles/derived_files.h"

#include <cassert>
#include <utility>

namespace tovmu {
namespace {

// The part of the line that a field covers: shorter when the line ends inside the field.
std::string_view FieldText(std::string_view line, std::size_t start, std::size_t width) {
  if (start >= line.size()) {
    return {};
  }
  return line.substr(start, width);
}

void AppendPadded(std::string& out, std::string_view text, std::size_t width) {
  std::size_t used = text.size() < width ? text.size() : width;
  out.append(text.data(), used);
  out.append(width - used, ' ');
}

}  // namespace

std::string DataFileName(std::string_view database_name) {
  std::string name(database_name);
  name += ".TXT";
  return name;
}

DerivedFileNames DerivedFileNamesOf(std::string_view database_name) {
  std::string data_file = DataFileName(database_name);
  std::string base = data_file.substr(0, data_file.find('.'));
  return {base + ".dat", base + ".idx", base + ".inx"};
}

DerivedRecords::DerivedRecords(const CatalogueEntry& entry) {
  assert(entry.index_field_1 >= 1 && entry.index_field_1 <= entry.field_count &&
         "first index field outside the entry's fields");
  assert(entry.index_field_2 >= 1 && entry.index_field_2 <= entry.field_count &&
         "second index field outside the entry's fields");
  assert(entry.width_of(entry.index_field_1) >= 1 && entry.width_of(entry.index_field_2) >= 1 &&
         "index fields must be at least one character wide");
  primary_start_ = static_cast<std::size_t>(entry.start_of(entry.index_field_1) - 1);
  primary_width_ = static_cast<std::size_t>(entry.width_of(entry.index_field_1));
  secondary_start_ = static_cast<std::size_t>(entry.start_of(entry.index_field_2) - 1);
  secondary_width_ = static_cast<std::size_t>(entry.width_of(entry.index_field_2));
}

void DerivedRecords::add_line(std::string_view line, int line_number, std::string& records,
                              std::string& primary_index, std::string& secondary_index) {
  assert(line_number >= 1 && line_number <= kMaxDataLines && "line number out of 16-bit range");
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }

  std::string key = upper_case_key(FieldText(line, primary_start_, primary_width_));
  if (key != previous_primary_key_) {
    AppendPadded(primary_index, key, primary_width_);
    primary_index += static_cast<char>(line_number & 0xFF);
    primary_index += static_cast<char>((line_number >> 8) & 0xFF);
    previous_primary_key_ = std::move(key);
  }

  AppendPadded(records, line, kRecordLength);

  AppendPadded(secondary_index, upper_case_key(FieldText(line, secondary_start_, secondary_width_)),
               secondary_width_);
}

}  // namespace tovmu
