/*
 * Saves, restores, repaints and scrolls rectangles of character cells directly in the screen's
 * cell array. Each routine that touches the screen builds a rectangle from inclusive corners and
 * returns with nothing changed unless OnScreen accepts it whole, so nothing is clipped to the
 * edges. Work then goes row by row from RowStart, since a row's cells lie side by side. The
 * scrolls first move the surviving cells and then blank the vacated ones; the two steps cannot be
 * swapped, because blanking first would erase cells still to be copied.
 */
#include "support/screen_region.h"

#include <algorithm>
#include <cstddef>

#include "support/cell_rectangle.h"

namespace tovmu {
namespace {

using Rectangle = CellRectangle;

bool OnScreen(const Rectangle& r) {
  return Contains(AreaOf(TextScreen::kRows, TextScreen::kColumns), r);
}

// The first cell of a screen row inside the rectangle.
Cell* RowStart(TextScreen& screen, const Rectangle& r, int row) {
  return screen.cells() + TextScreen::IndexOf(row, r.left);
}

// Each cell keeps its own attribute, so an area vacated by a scroll retains the colours it had
// before. The loop stops on equality, so count must not be negative.
void BlankCharacters(Cell* first, int count) {
  for (Cell* cell = first; cell != first + count; ++cell) {
    *cell = MakeCell(' ', CellAttribute(*cell));
  }
}

// The scroll amount the routines act on: n, at most `size`; 0 means nothing to do.
int ScrollAmount(int n, int size) {
  // The cap lets an oversized scroll blank the whole rectangle: with 5 rows and n = 9 the amount
  // is 5, no row is copied and all 5 are blanked.
  return n <= 0 ? 0 : std::min(n, size);
}

}  // namespace

int RegionCells(int top, int left, int bottom, int right) {
  if (top > bottom || left > right) {
    return 0;
  }
  // Each side is reduced to its low byte before multiplying: rows 1 to 25 by columns 1 to 80 give
  // 2000, while a side of exactly 256 counts as 0.
  int height = (bottom - top + 1) & 0xFF;
  int width = (right - left + 1) & 0xFF;
  return height * width;
}

void SaveRegion(DirectVideo& video, int top, int left, int bottom, int right,
                std::span<Cell> buffer) {
  Rectangle r{top, left, bottom, right};
  if (!OnScreen(r) || buffer.size() < r.cells()) {
    return;
  }
  TextScreen& screen = video.screen();
  Cell* out = buffer.data();
  // Rows are packed without gaps: in a rectangle 3 cells wide, the third row starts at buffer
  // index 6. Cells beyond the rectangle's count stay untouched.
  for (int row = r.top; row <= r.bottom; ++row, out += r.width()) {
    const Cell* in = RowStart(screen, r, row);
    std::copy(in, in + r.width(), out);
  }
}

// The buffer must come from a rectangle of the same width. Only the total is checked, so 12 cells
// saved as 2 by 6 would be accepted for 3 by 4, with the rows broken in the wrong places.
void RestoreRegion(DirectVideo& video, int top, int left, int bottom, int right,
                   std::span<const Cell> buffer) {
  Rectangle r{top, left, bottom, right};
  if (!OnScreen(r) || buffer.size() < r.cells()) {
    return;
  }
  TextScreen& screen = video.screen();
  const Cell* in = buffer.data();
  for (int row = r.top; row <= r.bottom; ++row, in += r.width()) {
    std::copy(in, in + r.width(), RowStart(screen, r, row));
  }
}

void PaintRegion(DirectVideo& video, int top, int left, int bottom, int right, int attribute) {
  Rectangle r{top, left, bottom, right};
  if (!OnScreen(r)) {
    return;
  }
  TextScreen& screen = video.screen();
  const auto value = static_cast<std::uint8_t>(attribute & 0xFF);
  for (int row = r.top; row <= r.bottom; ++row) {
    Cell* cells = RowStart(screen, r, row);
    for (Cell* cell = cells; cell != cells + r.width(); ++cell) {
      *cell = MakeCell(CellCharacter(*cell), value);
    }
  }
}

// Up and left copy forward (top row, leftmost cell first); down copies from the bottom row
// upward and right from each row's right end leftward: a cell is always read before the copy
// overwrites it.

void ScrollRegionUp(DirectVideo& video, int top, int left, int bottom, int right, int n,
                    int /*page: one page only*/) {
  Rectangle r{top, left, bottom, right};
  if (!OnScreen(r)) {
    return;
  }
  // Only the low byte of n counts here: 256 scrolls nothing, and -1 becomes 255, then is capped at
  // the height.
  const int rows = ScrollAmount(n & 0xFF, r.height());
  if (rows == 0) {
    return;
  }
  TextScreen& screen = video.screen();
  // With rows 5 to 10 and an amount of 2, rows 5 to 8 take rows 7 to 10, then 9 and 10 are
  // blanked.
  for (int row = r.top; row <= r.bottom - rows; ++row) {
    const Cell* from = RowStart(screen, r, row + rows);
    std::copy(from, from + r.width(), RowStart(screen, r, row));
  }
  for (int row = r.bottom - rows + 1; row <= r.bottom; ++row) {
    BlankCharacters(RowStart(screen, r, row), r.width());
  }
}

void ScrollRegionDown(DirectVideo& video, int top, int left, int bottom, int right, int n,
                      int /*page: one page only*/) {
  Rectangle r{top, left, bottom, right};
  if (!OnScreen(r)) {
    return;
  }
  const int rows = ScrollAmount(n & 0xFF, r.height());
  if (rows == 0) {
    return;
  }
  TextScreen& screen = video.screen();
  // With rows 5 to 10 and an amount of 2, rows 10 to 7 take rows 8 to 5, then 5 and 6 are blanked.
  for (int row = r.bottom; row >= r.top + rows; --row) {
    const Cell* from = RowStart(screen, r, row - rows);
    std::copy(from, from + r.width(), RowStart(screen, r, row));
  }
  for (int row = r.top; row < r.top + rows; ++row) {
    BlankCharacters(RowStart(screen, r, row), r.width());
  }
}

void ScrollRegionLeft(DirectVideo& video, int top, int left, int bottom, int right, int n,
                      int /*page: one page only*/) {
  Rectangle r{top, left, bottom, right};
  if (!OnScreen(r)) {
    return;
  }
  // Unlike the vertical scrolls, n is used unmasked, so a negative n does nothing.
  const int columns = ScrollAmount(n, r.width());
  if (columns == 0) {
    return;
  }
  TextScreen& screen = video.screen();
  for (int row = r.top; row <= r.bottom; ++row) {
    Cell* cells = RowStart(screen, r, row);
    std::copy(cells + columns, cells + r.width(), cells);
    BlankCharacters(cells + r.width() - columns, columns);
  }
}

void ScrollRegionRight(DirectVideo& video, int top, int left, int bottom, int right, int n,
                       int /*page: one page only*/) {
  Rectangle r{top, left, bottom, right};
  if (!OnScreen(r)) {
    return;
  }
  const int columns = ScrollAmount(n, r.width());
  if (columns == 0) {
    return;
  }
  TextScreen& screen = video.screen();
  for (int row = r.top; row <= r.bottom; ++row) {
    Cell* cells = RowStart(screen, r, row);
    // Source and destination overlap with the destination further right, which std::copy does not
    // allow.
    std::copy_backward(cells, cells + r.width() - columns, cells + r.width());
    BlankCharacters(cells, columns);
  }
}

}  // namespace tovmu
