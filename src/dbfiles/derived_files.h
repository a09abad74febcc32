// The three files the door reads, built from a database's data file: the record file, the
// primary index and the secondary index. This file holds the records one data line gives; their
// byte layout is set out in derived_files.cpp. Their names are derived_set_names.h's (included
// here, since every user of the records names the files too); the pass over a data file that
// feeds the records somewhere is record_pass.h's, replacing the files on disk derived_build.h's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "catalogue/catalogue.h"
#include "dbfiles/derived_set_names.h"
#include "files/integer_limits.h"

namespace tovmu {

// Line numbers are 16-bit signed in the primary index, so a data file holds at most this many.
constexpr int kMaxDataLines = kHighestInteger;
constexpr std::size_t kRecordLength = 80;

// The records of one build, line by line. Holds only the geometry of the two key fields and
// the last primary key, so a build runs in constant memory.
class DerivedRecords {
 public:
  // The entry's index fields must lie within its fields and be at least 1 wide.
  explicit DerivedRecords(const CatalogueEntry& entry);

  std::size_t primary_record_length() const { return primary_width_ + 2; }
  std::size_t secondary_record_length() const { return secondary_width_; }

  // Appends the records of data line `line_number` (1 .. kMaxDataLines, rising by one from
  // line to line) to the three outputs: a primary-index record only when the line's first key
  // differs from the last one written, always one record and one secondary-index record. One
  // carriage return at the end of the line is not part of it.
  void add_line(std::string_view line, int line_number, std::string& records,
                std::string& primary_index, std::string& secondary_index);

 private:
  std::size_t primary_start_;  // 0-based column
  std::size_t primary_width_;
  std::size_t secondary_start_;
  std::size_t secondary_width_;
  std::string previous_primary_key_;
  std::string key_;  // the line's first key; its buffer is reused from line to line
};

}  // namespace tovmu
