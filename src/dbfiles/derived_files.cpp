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

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

namespace tovmu {
namespace {

// A piece holds the lines up to the first that fills its record file's share, and a key is
// written in whole words past its end, so each piece has this many bytes to spare.
constexpr std::size_t kLinesPerPiece = (kRecordPieceBytes + kRecordLength - 1) / kRecordLength;
constexpr std::size_t kWordBytes = 8;
constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kBlanks = kOnes * ' ';

std::size_t WholeWords(std::size_t bytes) {
  return (bytes + kWordBytes - 1) / kWordBytes;
}

std::uint64_t LoadWord(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, kWordBytes);
  return word;
}

// Where byte `i` of eight lies in a word loaded from memory.
constexpr int ByteShift(std::size_t i) {
  return std::endian::native == std::endian::little ? static_cast<int>(8 * i)
                                                    : static_cast<int>(8 * (kWordBytes - 1 - i));
}

// The rule of upper_case_key on the eight bytes of a word. Within each byte, the low seven
// bits plus 0x1F reach 0x80 from "a" on and plus 0x05 from "{" on, so the two high bits differ
// exactly for a-z; bytes of 128 and above are left out by their own high bit. Each such byte
// loses 0x20.
std::uint64_t UpperCased(std::uint64_t word) {
  constexpr std::uint64_t kHighBits = kOnes * 0x80;
  std::uint64_t low_bits = word & ~kHighBits;
  std::uint64_t from_a = low_bits + kOnes * (0x80 - 'a');
  std::uint64_t past_z = low_bits + kOnes * (0x80 - 'z' - 1);
  std::uint64_t letters = (from_a ^ past_z) & ~word & kHighBits;
  return word ^ (letters >> 2);
}

// A key field as it is written: its text as far as the line holds it, blank-padded, read from
// the line a word at a time and never outside it.
class KeyField {
 public:
  KeyField(std::string_view line, std::size_t start, std::size_t width)
      : line_(line),
        start_(start),
        text_length_(start < line.size() ? std::min(width, line.size() - start) : 0) {}

  std::size_t text_length() const { return text_length_; }

  // Bytes `at` .. `at` + 7 of the padded key (`at` a multiple of eight), not yet upper-cased.
  std::uint64_t word(std::size_t at) const {
    if (at + kWordBytes <= text_length_) {
      return LoadWord(line_.data() + start_ + at);
    }
    if (at >= text_length_) {
      return kBlanks;
    }
    std::size_t kept = text_length_ - at;  // 1 to 7 bytes of text, then blanks
    std::uint64_t keep_mask = 0;
    for (std::size_t i = 0; i < kept; ++i) {
      keep_mask |= std::uint64_t{0xFF} << ByteShift(i);
    }
    if (start_ + at + kWordBytes <= line_.size()) {
      // The line goes on past the field, or past the word: the word is read whole.
      return (LoadWord(line_.data() + start_ + at) & keep_mask) | (kBlanks & ~keep_mask);
    }
    std::uint64_t bytes = kBlanks;
    for (std::size_t i = 0; i < kept; ++i) {
      std::uint64_t byte = static_cast<unsigned char>(line_[start_ + at + i]);
      bytes = (bytes & ~(std::uint64_t{0xFF} << ByteShift(i))) | (byte << ByteShift(i));
    }
    return bytes;
  }

 private:
  std::string_view line_;
  std::size_t start_;
  std::size_t text_length_;
};

// The key upper-cased and blank-padded to whole words at `out`, written from registers only, so
// nothing just stored is read back. Returns whether any word differs from those at `previous`
// (the same layout), when that is given.
bool WriteKey(char* out, const KeyField& key, std::size_t width, const char* previous) {
  std::uint64_t differs = 0;
  for (std::size_t at = 0; at < WholeWords(width) * kWordBytes; at += kWordBytes) {
    std::uint64_t word = UpperCased(key.word(at));
    std::memcpy(out + at, &word, kWordBytes);
    if (previous != nullptr) {
      differs |= word ^ LoadWord(previous + at);
    }
  }
  return differs != 0;
}

std::unique_ptr<char[]> Piece(std::size_t record_length) {
  return std::make_unique<char[]>(kLinesPerPiece * record_length + kWordBytes);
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
  records_ = Piece(kRecordLength);
  primary_index_ = Piece(primary_record_length());
  secondary_index_ = Piece(secondary_record_length());
  // Before the first line the previous key is empty: its padded form is all blanks.
  previous_primary_key_.assign(WholeWords(primary_width_) * kWordBytes, ' ');
}

// Each record is written straight into its place in the piece. The primary key is written
// where its record would go and kept only when it differs from the previous one: the same
// length before padding and the same padded bytes mean the same text.
void DerivedRecords::add_line(std::string_view line, int line_number) {
  assert(line_number >= 1 && line_number <= kMaxDataLines && "line number out of 16-bit range");
  assert(!piece_full() && "the pieces were not handed on");
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }

  char* key = primary_index_.get() + primary_size_;
  KeyField primary(line, primary_start_, primary_width_);
  bool differs = WriteKey(key, primary, primary_width_, previous_primary_key_.data());
  if (differs || primary.text_length() != previous_primary_length_) {
    std::memcpy(previous_primary_key_.data(), key, previous_primary_key_.size());
    previous_primary_length_ = primary.text_length();
    key[primary_width_] = static_cast<char>(line_number & 0xFF);
    key[primary_width_ + 1] = static_cast<char>((line_number >> 8) & 0xFF);
    primary_size_ += primary_record_length();
  }

  char* record = records_.get() + records_size_;
  if (line.size() >= kRecordLength) {
    std::memcpy(record, line.data(), kRecordLength);
  } else {
    std::memset(record, ' ', kRecordLength);
    if (!line.empty()) {  // an empty view may have no data pointer, which memcpy must not get
      std::memcpy(record, line.data(), line.size());
    }
  }
  records_size_ += kRecordLength;

  WriteKey(secondary_index_.get() + secondary_size_,
           KeyField(line, secondary_start_, secondary_width_), secondary_width_, nullptr);
  secondary_size_ += secondary_width_;
}

RecordPieces DerivedRecords::pieces() const {
  return {{records_.get(), records_size_},
          {primary_index_.get(), primary_size_},
          {secondary_index_.get(), secondary_size_}};
}

void DerivedRecords::start_piece() {
  records_size_ = primary_size_ = secondary_size_ = 0;
}

}  // namespace tovmu
