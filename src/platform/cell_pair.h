// Finding, in one row of the screen, a cell put in at one column and another taken out at a
// later one, or the other way round, with the cells past the later column in place: what typing
// or deleting inside a field of fixed length does to a row. The terminal can then be told to
// take a cell out (its delete-character control) and to put one in (its insert-character
// control), and only the cells that still differ are sent, instead of every cell in between.
// Sending it is the screen painter's part (screen_painter.h); this file only decides where it
// may pay.
#pragma once

#include <optional>

#include "platform/text_screen.h"

namespace tovmu {

// The two columns (from 0) of such a pair, sent in this order: the cell at `deleted` taken
// out (the rest of the row moves left and a blank comes in at its end), then a blank put in
// at `inserted` (the rest of the row moves right, and that blank at the end drops out again).
// Whichever comes first in the row, every cell past the later of the two keeps its place.
struct CellPair {
  int deleted = 0;
  int inserted = 0;
};

// The pair that turns the row `shown` into `wanted` with fewer cells left to write than
// rewriting the cells that differ, or nothing. Both rows have `columns` cells. The pair spans
// the first and the last column where the rows differ; the new blank and every cell the pair
// leaves different from `wanted` (at most kMostCellsLeftAfterInsert in all) are then written
// as usual. Whether the pair's controls and cursor moves cost fewer bytes than the cells they
// spare is the painter's to weigh.
std::optional<CellPair> FindCellPair(const Cell* shown, const Cell* wanted, int columns);

// `cells` (`columns` of them) as the terminal shows them after `pair`, the blank put in as
// `blank` and the one that dropped out lost.
template <typename T>
void ApplyCellPair(T* cells, int columns, CellPair pair, T blank) {
  for (int k = pair.deleted; k + 1 < columns; ++k) {
    cells[k] = cells[k + 1];
  }
  for (int k = columns - 1; k > pair.inserted; --k) {
    cells[k] = cells[k - 1];
  }
  cells[pair.inserted] = blank;
}

}  // namespace tovmu
