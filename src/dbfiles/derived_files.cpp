// Layout of the derived files. The door program reads them, so every byte here is fixed.
//
// Names: derived_set_names.cpp.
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
#include <cstdint>
#include <cstring>

#include "files/ascii_case.h"
#include "files/file_path.h"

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

// The rule of upper_case_key, appending to a buffer that lives across lines, so a build makes
// no new string per key. Eight bytes at a time: within each byte, the low seven bits plus 0x1F
// reach 0x80 from "a" on and plus 0x05 from "{" on, so the two high bits differ exactly for
// a-z; bytes of 128 and above are left out by their own high bit. Each such byte loses 0x20.
void AppendUpperCased(std::string& out, std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::size_t start = out.size();
  out.append(text);
  char* c = out.data() + start;
  char* const end = out.data() + out.size();
  for (; end - c >= 8; c += 8) {
    std::uint64_t bytes;
    std::memcpy(&bytes, c, 8);
    std::uint64_t low_bits = bytes & ~kHighBits;
    std::uint64_t from_a = low_bits + kOnes * (0x80 - 'a');
    std::uint64_t past_z = low_bits + kOnes * (0x80 - 'z' - 1);
    std::uint64_t letters = (from_a ^ past_z) & ~bytes & kHighBits;
    bytes ^= letters >> 2;
    std::memcpy(c, &bytes, 8);
  }
  for (; c != end; ++c) {
    if (*c >= 'a' && *c <= 'z') {
      *c = static_cast<char>(*c - ('a' - 'A'));
    }
  }
}

}  // namespace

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

  key_.clear();
  AppendUpperCased(key_, FieldText(line, primary_start_, primary_width_));
  if (key_ != previous_primary_key_) {
    AppendPadded(primary_index, key_, primary_width_);
    primary_index += static_cast<char>(line_number & 0xFF);
    primary_index += static_cast<char>((line_number >> 8) & 0xFF);
    previous_primary_key_.swap(key_);
  }

  AppendPadded(records, line, kRecordLength);

  std::size_t start = secondary_index.size();
  AppendUpperCased(secondary_index, FieldText(line, secondary_start_, secondary_width_));
  secondary_index.append(secondary_width_ - (secondary_index.size() - start), ' ');
}

}  // namespace tovmu
