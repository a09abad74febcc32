/*
 * Turns positions counted from 1 into libvterm's, counted from 0, and reduces the cells found
 * there to UTF-8 text or to plain colour numbers and flags.
 */
#include "vterm_cells.h"

#include "platform/utf8.h"

namespace tovmu::e2e {
namespace {

int IndexOf(const VTermColor& colour) {
  // A colour given as direct RGB has no palette index, so it too comes out as -1.
  if (!VTERM_COLOR_IS_INDEXED(&colour)) {
    return -1;
  }
  return colour.indexed.idx;
}

}  // namespace

std::string CellText(VTermScreen* screen, int row, int column, int length) {
  std::string out;
  for (int c = column; c < column + length; ++c) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{row - 1, c - 1}, &cell);
    // Only the cell's first code point is taken; combining marks after it are dropped.
    AppendUtf8(out, cell.chars[0] == 0 ? U' ' : cell.chars[0]);
  }
  return out;
}

CellColours CellColoursAt(VTermScreen* screen, int row, int column) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
  CellColours colours;
  colours.foreground = VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) ? -1 : IndexOf(cell.fg);
  colours.background = VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) ? -1 : IndexOf(cell.bg);
  colours.bold = cell.attrs.bold != 0;
  colours.blink = cell.attrs.blink != 0;
  colours.reverse = cell.attrs.reverse != 0;
  return colours;
}

}  // namespace tovmu::e2e
