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
#include "doorfiles/derived_files.h"

#include <cassert>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tovmu {
namespace {

// A piece holds the lines up to the first that fills its record file's share, and a field is
// blanked in whole blocks past its end, so each piece has a block to spare.
constexpr std::size_t kLinesPerPiece = (kRecordPieceBytes + kRecordLength - 1) / kRecordLength;

// The rule of upper_case_key on the eight bytes of a word. Within each byte, the low seven
// bits plus 0x1F reach 0x80 from "a" on and plus 0x05 from "{" on, so the two high bits differ
// exactly for a-z; bytes of 128 and above are left out by their own high bit. Each such byte
// loses 0x20.
std::uint64_t UpperCasedWord(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = kOnes * 0x80;
  std::uint64_t low_bits = word & ~kHighBits;
  std::uint64_t from_a = low_bits + kOnes * (0x80 - 'a');
  std::uint64_t past_z = low_bits + kOnes * (0x80 - 'z' - 1);
  std::uint64_t letters = (from_a ^ past_z) & ~word & kHighBits;
  return word ^ (letters >> 2);
}

// Bytes are moved in blocks from the line to the pieces, never read back once stored (a load of
// bytes just stored by several smaller stores waits for them), and never read outside the line.
// A block is sixteen bytes where the processor has SSE2, eight otherwise.
#if defined(__SSE2__)
using Block = __m128i;
constexpr std::size_t kBlockBytes = 16;
Block LoadBlock(const char* bytes) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}
void StoreBlock(char* bytes, Block block) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), block);
}
Block Blanks() {
  return _mm_set1_epi8(' ');
}
bool SameBlocks(Block a, Block b) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) == 0xFFFF;
}
// a-z as signed bytes lie between 96 and 123; bytes of 128 and above are negative.
Block UpperCased(Block block) {
  Block letters = _mm_and_si128(_mm_cmpgt_epi8(block, _mm_set1_epi8('a' - 1)),
                                _mm_cmplt_epi8(block, _mm_set1_epi8('z' + 1)));
  return _mm_sub_epi8(block, _mm_and_si128(letters, _mm_set1_epi8('a' - 'A')));
}
#else
using Block = std::uint64_t;
constexpr std::size_t kBlockBytes = 8;
Block LoadBlock(const char* bytes) {
  Block block;
  std::memcpy(&block, bytes, kBlockBytes);
  return block;
}
void StoreBlock(char* bytes, Block block) {
  std::memcpy(bytes, &block, kBlockBytes);
}
Block Blanks() {
  return 0x2020202020202020;
}
bool SameBlocks(Block a, Block b) {
  return a == b;
}
Block UpperCased(Block block) {
  return UpperCasedWord(block);
}
#endif

char UpperCasedByte(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

// The part of the line that a field covers: shorter when the line ends inside the field.
std::string_view FieldText(std::string_view line, std::size_t start, std::size_t width) {
  return start < line.size() ? line.substr(start, width) : std::string_view{};
}

// `text` at `out`, upper-cased when `Upper` says so, blank-padded to `width` and past it to a
// whole block. The text goes in blocks, the last one ending where the text ends (it overlaps
// the one before, and writes the same bytes there); a text shorter than a block in words of
// eight, then bytes.
template <bool Upper>
void WriteField(char* out, std::string_view text, std::size_t width) {
  for (std::size_t at = 0; at < width; at += kBlockBytes) {
    StoreBlock(out + at, Blanks());
  }
  const char* from = text.data();
  const std::size_t n = text.size();
  auto block = [from, out](std::size_t at) {
    Block b = LoadBlock(from + at);
    StoreBlock(out + at, Upper ? UpperCased(b) : b);
  };
  auto word = [from, out](std::size_t at) {
    std::uint64_t w;
    std::memcpy(&w, from + at, 8);
    w = Upper ? UpperCasedWord(w) : w;
    std::memcpy(out + at, &w, 8);
  };
  if (n >= kBlockBytes) {
    for (std::size_t at = 0; at + kBlockBytes <= n; at += kBlockBytes) {
      block(at);
    }
    block(n - kBlockBytes);
  } else if (n >= 8) {
    word(0);
    word(n - 8);
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      out[i] = Upper ? UpperCasedByte(from[i]) : from[i];
    }
  }
}

// Whether the upper-cased `text` is `previous` (as WriteField wrote it), read from the line
// and from `previous` only. Texts of the same length only.
bool SameKey(std::string_view text, const char* previous) {
  const char* from = text.data();
  const std::size_t n = text.size();
  if (n >= kBlockBytes) {
    bool same = SameBlocks(UpperCased(LoadBlock(from + n - kBlockBytes)),
                           LoadBlock(previous + n - kBlockBytes));
    for (std::size_t at = 0; same && at + kBlockBytes <= n; at += kBlockBytes) {
      same = SameBlocks(UpperCased(LoadBlock(from + at)), LoadBlock(previous + at));
    }
    return same;
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (UpperCasedByte(from[i]) != previous[i]) {
      return false;
    }
  }
  return true;
}

std::unique_ptr<char[]> Piece(std::size_t record_length) {
  return std::make_unique<char[]>(kLinesPerPiece * record_length + kBlockBytes);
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
  // Room for the key and the blanks to a whole block. Before the first line the previous key
  // is empty.
  previous_primary_key_.assign(primary_width_ + kBlockBytes, ' ');
}

// Each record is written straight into its place in the piece. The primary key is written
// where its record would go and kept only when it differs from the previous one (a text of
// another length, or other bytes), and then kept as the previous one too.
void DerivedRecords::add_line(std::string_view line, int line_number) {
  assert(line_number >= 1 && line_number <= kMaxDataLines && "line number out of 16-bit range");
  assert(!piece_full() && "the pieces were not handed on");
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }

  std::string_view key = FieldText(line, primary_start_, primary_width_);
  if (key.size() != previous_primary_length_ || !SameKey(key, previous_primary_key_.data())) {
    char* record = primary_index_.get() + primary_size_;
    WriteField<true>(record, key, primary_width_);
    WriteField<true>(previous_primary_key_.data(), key, primary_width_);
    previous_primary_length_ = key.size();
    record[primary_width_] = static_cast<char>(line_number & 0xFF);
    record[primary_width_ + 1] = static_cast<char>((line_number >> 8) & 0xFF);
    primary_size_ += primary_record_length();
  }

  WriteField<false>(records_.get() + records_size_, line.substr(0, kRecordLength), kRecordLength);
  records_size_ += kRecordLength;

  WriteField<true>(secondary_index_.get() + secondary_size_,
                   FieldText(line, secondary_start_, secondary_width_), secondary_width_);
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
