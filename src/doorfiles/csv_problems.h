// What an import refuses or changes, or an export finds that an import would refuse: each
// problem with the row (or data line) and the CSV column it is at. All are kept, so that the
// problems of the parts of a CSV read side by side join into those of the whole; the report
// gives the first kListedProblems of them in words and counts the rest, so that a file wrong
// on every row gives a report that can be read. The checks themselves are csv_import.cpp's and
// csv_export.cpp's.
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
  void add(int place, int column, std::string what) {
    problems_.push_back({place, column, std::move(what)});
  }
  int count() const { return static_cast<int>(problems_.size()); }
  bool empty() const { return problems_.empty(); }

  // Those of `later`, a part whose places start after `offset`, whose place is before `end`.
  void append(const CsvProblems& later, int offset, int end);
  // Only those before `end`.
  void keep_before(int end);

  // The problems kept, each "row 5, column B (Item): WHAT" (the column's name from `columns`),
  // then, when there are more, "and N more".
  std::vector<std::string> lines(const CsvColumns& columns) const;

 private:
  struct Problem {
    int place;
    int column;
    std::string what;
  };
  std::string place_word_;
  std::vector<Problem> problems_;
};

}  // namespace tovmu
