#include "doorfiles/csv_problems.h"

namespace tovmu {

void CsvProblems::add(const CsvColumns& columns, int place, int column, std::string_view what) {
  ++count_;
  if (count_ > kListedProblems) {
    return;
  }
  std::string line = place_word_ + " " + std::to_string(place);
  if (column > 0) {
    line += ", column " + ColumnLetter(column);
    if (column <= columns.field_count + 1) {
      line += " (" + columns.names[static_cast<std::size_t>(column - 1)] + ")";
    }
  }
  line += ": ";
  line += what;
  listed_.push_back(std::move(line));
}

std::vector<std::string> CsvProblems::lines() const {
  std::vector<std::string> all = listed_;
  if (count_ > kListedProblems) {
    all.push_back("and " + std::to_string(count_ - kListedProblems) + " more");
  }
  return all;
}

}  // namespace tovmu
