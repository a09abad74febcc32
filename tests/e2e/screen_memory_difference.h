// Whether an emulated terminal shows a screen memory exactly: every cell's glyph, colours,
// bold, blink and reverse, and the cursor, for the tests that hold the terminal display (or its
// painter alone) to what the program drew. The terminal is anything that reads cells back as
// PtyTerminal does: text(row, column, 1), colours(row, column), cursor_row(),
// cursor_column(), cursor_visible().
#pragma once

#include <array>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>

#include "platform/colour_map.h"
#include "platform/cp437.h"
#include "platform/text_screen.h"
#include "platform/utf8.h"
#include "vterm_cells.h"

namespace tovmu::e2e {

// What the program last presented, as it wrote it beside the terminal.
struct ScreenMemory {
  std::array<Cell, TextScreen::kCells> cells{};
  int cursor[3] = {0, 0, 0};  // row, column, visible

  bool operator==(const ScreenMemory& other) const {
    return cells == other.cells && std::memcmp(cursor, other.cursor, sizeof cursor) == 0;
  }
};

// The first difference between the emulated terminal and the screen memory, in words, or
// nothing when the terminal shows the memory exactly.
template <typename Terminal>
std::optional<std::string> Difference(const Terminal& terminal, const ScreenMemory& memory,
                                      ColourDepth depth) {
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      Cell cell = memory.cells[TextScreen::IndexOf(row, column)];
      std::ostringstream where;
      where << "row " << row << " column " << column << ": ";
      std::string glyph = terminal.text(row, column, 1);
      std::string expected_glyph;
      AppendUtf8(expected_glyph, GlyphOf(CellCharacter(cell)));
      if (glyph != expected_glyph) {
        return where.str() + "'" + glyph + "' where memory has '" + expected_glyph + "'";
      }
      TerminalStyle style = StyleOf(CellAttribute(cell), depth);
      PairColours pair = ColoursOfPair(depth, style.pair);
      CellColours shown = terminal.colours(row, column);
      // Pair 0 is the terminal's default colours, which it may report as such.
      bool default_pair = style.pair == 0 && shown.foreground == -1 && shown.background == -1;
      if (!default_pair &&
          (shown.foreground != pair.foreground || shown.background != pair.background)) {
        where << "colours " << shown.foreground << " on " << shown.background << " where "
              << pair.foreground << " on " << pair.background << " belong";
        return where.str();
      }
      if (shown.bold != style.bold || shown.blink != style.blink ||
          shown.reverse != style.reverse) {
        return where.str() + "bold, blink or reverse differs";
      }
    }
  }
  if (terminal.cursor_row() != memory.cursor[0] || terminal.cursor_column() != memory.cursor[1] ||
      terminal.cursor_visible() != (memory.cursor[2] != 0)) {
    std::ostringstream out;
    out << "cursor at " << terminal.cursor_row() << "," << terminal.cursor_column()
        << " where memory has " << memory.cursor[0] << "," << memory.cursor[1];
    return out.str();
  }
  return std::nullopt;
}

}  // namespace tovmu::e2e
