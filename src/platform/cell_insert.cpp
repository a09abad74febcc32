/*
 * Compares the cells shown with those wanted, to tell whether one inserted cell is cheaper than
 * rewriting a row and whether whole rows moved instead. Nothing is sent or changed here.
 */
#include "platform/cell_insert.h"

#include <algorithm>

namespace tovmu {

int FirstDifference(const Cell* shown, const Cell* wanted, int columns) {
  int first = 0;
  while (first < columns && shown[first] == wanted[first]) {
    ++first;
  }
  return first;
}

std::optional<int> FindCellInsert(const Cell* shown, const Cell* wanted, int columns) {
  const int first = FirstDifference(shown, wanted, columns);
  if (first + 1 >= columns) {
    return std::nullopt;  // no difference, or only in the last cell
  }
  int rewritten = 0;     // cells to write without the insert
  int after_insert = 1;  // with it: the new cell itself ...
  for (int k = first; k < columns; ++k) {
    rewritten += shown[k] != wanted[k] ? 1 : 0;
    if (k > first) {
      after_insert += shown[k - 1] != wanted[k] ? 1 : 0;  // ... and the moved cells still wrong
    }
  }
  // For "abcdefghij" turned into "Xabcdefghi", rewritten is 10 and after_insert 1; 1 + 6 is below
  // 10, so column 0 is returned. In a row of seven such cells 7 would equal 7, and the row is
  // rewritten.
  if (after_insert > kMostCellsLeftAfterInsert || after_insert + kInsertCostInCells >= rewritten) {
    return std::nullopt;
  }
  return first;
}

bool RowsMoved(const TextScreen& shown, const TextScreen& wanted) {
  constexpr int kColumns = TextScreen::kColumns;
  auto row_of = [](const TextScreen& screen, int row) { return screen.cells() + row * kColumns; };
  for (int row = 0; row < TextScreen::kRows; ++row) {
    const Cell* now = row_of(wanted, row);
    // Unchanged rows are skipped, or two equal rows standing still would pass for a move.
    if (std::equal(now, now + kColumns, row_of(shown, row))) {
      continue;
    }
    for (int other = 0; other < TextScreen::kRows; ++other) {
      if (other != row && std::equal(now, now + kColumns, row_of(shown, other))) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace tovmu
