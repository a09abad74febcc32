#include "platform/cell_pair.h"

#include "platform/cell_insert.h"

namespace tovmu {

std::optional<CellPair> FindCellPair(const Cell* shown, const Cell* wanted, int columns) {
  const int first = FirstDifference(shown, wanted, columns);
  if (first >= columns) {
    return std::nullopt;
  }
  int last = columns - 1;
  while (shown[last] == wanted[last]) {
    --last;
  }
  if (last == first) {
    return std::nullopt;  // one cell, written as it is
  }
  int rewritten = 0;        // cells to write without the pair
  int put_in_first = 1;     // a cell put in at `first`, one taken out at `last`: the new cell ...
  int taken_out_first = 1;  // one taken out at `first`, one put in at `last`: the new blank ...
  for (int k = first; k <= last; ++k) {
    rewritten += shown[k] != wanted[k] ? 1 : 0;
    if (k > first) {
      put_in_first += shown[k - 1] != wanted[k] ? 1 : 0;  // ... and the moved cells still wrong
    }
    if (k < last) {
      taken_out_first += shown[k + 1] != wanted[k] ? 1 : 0;
    }
  }
  const bool put_in = put_in_first <= taken_out_first;
  const int left = put_in ? put_in_first : taken_out_first;
  if (left > kMostCellsLeftAfterInsert || left >= rewritten) {
    return std::nullopt;
  }
  return put_in ? CellPair{last, first} : CellPair{first, last};
}

}  // namespace tovmu
