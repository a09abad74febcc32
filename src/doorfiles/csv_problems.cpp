/*
 * Joins the problems of a CSV's parts into one numbering, drops those from a given place on, and
 * words the first ones in the order they were added.
 */
#include "doorfiles/csv_problems.h"

#include <algorithm>

namespace tovmu {

void CsvProblems::append(const CsvProblems& later, int offset, int end) {
  for (const Problem& problem : later.problems_) {
    // The end is in the joined numbering: with offset 100 and end 104, place 3 stays as 103 and
    // place 4 is dropped.
    if (problem.place + offset < end) {
      problems_.push_back({problem.place + offset, problem.column, problem.what});
    }
  }
}

void CsvProblems::keep_before(int end) {
  std::erase_if(problems_, [end](const Problem& problem) { return problem.place >= end; });
}

std::vector<std::string> CsvProblems::lines(const CsvColumns& columns) const {
  std::vector<std::string> all;
  const std::size_t listed = std::min(problems_.size(), static_cast<std::size_t>(kListedProblems));
  for (std::size_t k = 0; k < listed; ++k) {
    const Problem& problem = problems_[k];
    std::string line = place_word_ + " " + std::to_string(problem.place);
    if (problem.column > 0) {
      line += ", column " + ColumnLetter(problem.column);
      // A column past field_count + 1 is given by its letter alone, which keeps the index within
      // the names.
      if (problem.column <= columns.field_count + 1) {
        line += " (" + columns.names[static_cast<std::size_t>(problem.column - 1)] + ")";
      }
    }
    all.push_back(line + ": " + problem.what);
  }
  if (problems_.size() > listed) {
    all.push_back("and " + std::to_string(problems_.size() - listed) + " more");
  }
  return all;
}

}  // namespace tovmu
