// Finding, in one row of the screen, a cell put in with the rest of the row moved one place to
// the right, as typing in the middle of a line does: the terminal can then be told to insert a
// cell there (its insert-character control) and only the cells that still differ are sent,
// instead of every cell from there to the end of the row. Sending it is the terminal display's
// part (terminal_display.h); this file only decides where it pays.
#pragma once

#include <optional>

#include "platform/text_screen.h"

namespace tovmu {

// Cells an insert-character control and the cursor move before it cost, about: an insert pays
// only when it spares more cells than that.
constexpr int kInsertCostInCells = 6;
// Cells that may still differ after an insert, the new one included. Each stretch of them
// costs a cursor move as well, so a row only partly like the moved one (a new page of similar
// lines) is better rewritten; typing leaves one.
constexpr int kMostCellsLeftAfterInsert = 3;

// The first column (from 0) where the rows `shown` and `wanted` of `columns` cells differ, or
// `columns` where they do not.
int FirstDifference(const Cell* shown, const Cell* wanted, int columns);

// The column (from 0) at which an inserted cell turns the row `shown` into `wanted` more
// cheaply than rewriting the cells that differ, or nothing. Both rows have `columns` cells.
// The insert moves shown[c] .. shown[columns - 2] one place right and drops the last cell; the
// cell at c and every cell after it that the move leaves different from `wanted` (at most
// kMostCellsLeftAfterInsert in all) are then written as usual. The column is the first one
// where the rows differ.
std::optional<int> FindCellInsert(const Cell* shown, const Cell* wanted, int columns);

// Whether some row of `wanted` that differs from the same row of `shown` is another row of
// `shown`: the screen scrolled, or lines were put in or taken out, which ncurses sends as moves
// of whole rows. An insert would hide such a move from it, so none is sent then.
bool RowsMoved(const TextScreen& shown, const TextScreen& wanted);

}  // namespace tovmu
