// The three files the door reads, built from a database's data file: the record file, the
// primary index and the secondary index. This file holds the records one data line gives, in
// pieces of memory a pass hands on whole; their byte layout is set out in derived_files.cpp. Their
// names are derived_set_names.h's (included here, since every user of the records names the files
// too); the pass over a data file that feeds the records somewhere is record_pass.h's, replacing
// the files on disk derived_build.h's.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "catalogue/catalogue.h"
#include "doorfiles/derived_set_names.h"
#include "files/integer_limits.h"

namespace tovmu {

// Line numbers are 16-bit signed in the primary index, so a data file holds at most this many.
constexpr int kMaxDataLines = kHighestInteger;
constexpr std::size_t kRecordLength = 80;

// The record file's share of a piece: large enough that each write or read is one system call
// of a useful size, small enough to stay in the processor's cache.
constexpr std::size_t kRecordPieceBytes = 64 * 1024;

// The records of the lines written since the pieces were last started, for the three files in
// order. Views into the writer's pieces, valid until its next add_line or start_piece.
struct RecordPieces {
  std::string_view records, primary_index, secondary_index;
};

// The records of one build, line by line, written into three pieces of memory that are reused
// from piece to piece. Holds only the pieces, the geometry of the two key fields and the last
// primary key, so a build runs in constant memory.
class DerivedRecords {
 public:
  // The entry's index fields must lie within its fields and be at least 1 wide.
  explicit DerivedRecords(const CatalogueEntry& entry);

  std::size_t primary_record_length() const { return primary_width_ + 2; }
  std::size_t secondary_record_length() const { return secondary_width_; }

  // Writes the records of data line `line_number` (1 .. kMaxDataLines, rising by one from line
  // to line) into the pieces: a primary-index record only when the line's first key differs
  // from the last one written, always one record and one secondary-index record. One carriage
  // return at the end of the line is not part of it. The pieces must not be full.
  void add_line(std::string_view line, int line_number);

  // True once the record piece holds kRecordPieceBytes or more: time to hand the pieces on.
  bool piece_full() const { return records_size_ >= kRecordPieceBytes; }
  RecordPieces pieces() const;
  // Empties the pieces for the next lines; the last primary key is kept.
  void start_piece();

 private:
  std::size_t primary_start_;  // 0-based column
  std::size_t primary_width_;
  std::size_t secondary_start_;
  std::size_t secondary_width_;
  std::unique_ptr<char[]> records_, primary_index_, secondary_index_;
  std::size_t records_size_ = 0, primary_size_ = 0, secondary_size_ = 0;
  // The first key of the last primary-index record, blank-padded to whole words, and its
  // length unpadded.
  std::string previous_primary_key_;
  std::size_t previous_primary_length_ = 0;
};

}  // namespace tovmu
