// The controls of the terminal that the screen painter sends (screen_painter.h), read once from
// the terminal's terminfo entry, and whether they are enough for it: a terminal that lacks one
// it needs is painted by ncurses instead (terminal_display.h). Parameterised controls keep
// their terminfo form and are filled in by the painter.
#pragma once

#include <string>

#include "platform/colour_map.h"

namespace tovmu {

struct TerminalControls {
  ColourDepth depth = ColourDepth::kMonochrome;
  std::string cursor_address;       // cup: row, column from 0
  std::string column_address;       // hpa, or empty
  std::string row_address;          // vpa, or empty
  std::string cursor_right;         // cuf: n cells, or empty
  std::string carriage_return;      // cr
  std::string next_line;            // what takes the cursor to column 1 of the row below, or empty
  std::string clear_to_line_end;    // el, or empty
  std::string clear_to_screen_end;  // ed, or empty
  std::string erase_cells;          // ech: n cells, or empty
  std::string insert_cell;          // one blank cell put in at the cursor, or empty
  std::string delete_cell;          // the cell at the cursor taken out, or empty
  std::string delete_lines;         // dl: n lines, or empty
  std::string insert_lines;         // il: n lines, or empty
  std::string delete_line;          // dl1, or empty
  std::string insert_line;          // il1, or empty
  std::string foreground;           // setaf
  std::string background;           // setab
  std::string default_colours;      // op, or empty
  std::string attributes_off;       // sgr0
  std::string bold;
  std::string blink;
  std::string reverse;
  // Erasing fills with the current background (bce); otherwise with the terminal's default.
  bool erases_in_background = false;

  // Whether the painter can draw on this terminal: it places the cursor, switches every
  // attribute it needs off and on, and writes the last column without scrolling the screen.
  bool usable = false;
};

// Whether every glyph of code page 437 takes one cell in this locale: columns are then counted
// by cells, by the painter and by ncurses' picture of a row after an insert.
bool GlyphsAreNarrow();

// A control without the delays terminfo asks for in it ("$<5>"): a terminal on a
// pseudo-terminal or a fast line needs none, and ncurses sends none there either.
std::string WithoutPadding(const std::string& control);

// The controls of the terminal ncurses has set up. `output_adds_return`: the tty turns a line
// feed into return and line feed (ONLCR), so that a line feed alone reaches the next row's
// first column.
TerminalControls ReadTerminalControls(ColourDepth depth, bool output_adds_return);

}  // namespace tovmu
