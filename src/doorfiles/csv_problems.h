// What an import refuses or changes, or an export finds that an import would refuse: each
// problem with the row (or data line) and the CSV column it is at, the first kListedProblems
// of them kept in words and the rest only counted, so that a file wrong on every row gives a
// report that can be read. The checks themselves are csv_import.cpp's and csv_export.cpp's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "doorfiles/csv_columns.h"

namespace tovmu {

constexpr int kListedProblems = 20;

class CsvProblems {
 public:
  // `place_word` names the numbered thing: "row" for the CSV's rows, "line" for a data file's.
  explicit CsvProblems(std::string_view place_word) : place_word_(place_word) {}

  // A problem at `place` (from 1) and CSV column `column` (from 1; 0 for the whole row).
  // `columns` gives the column's name.
  void add(const CsvColumns& columns, int place, int column, std::string_view what);
  int count() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The problems kept, each "row 5, column B (Item): WHAT", then, when more were found,
  // "and N more".
  std::vector<std::string> lines() const;

 private:
  std::string place_word_;
  std::vector<std::string> listed_;
  int count_ = 0;
};

}  // namespace tovmu
