#include "vterm_cells.h"

#include <cstdint>

namespace tovmu::e2e {
namespace {

void AppendUtf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int IndexOf(const VTermColor& colour) {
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
