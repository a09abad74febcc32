// The screen painter: works out the bytes that turn what the terminal shows into the screen
// memory, the fewest it can find, and keeps its own record of the terminal's cells, colours and
// cursor to do so. It tries a few plans for each present (the changed cells alone; rows moved
// first by deleting and inserting lines, when rows of the screen moved; the screen cleared from
// a row down first) and keeps the shortest; within a plan, each row that differs goes the
// shorter of two ways too (its changed cells alone, or the row erased from its first
// difference on and drawn afresh). Within a plan it sends only cells that differ,
// moves the cursor by the shortest control, switches colours in one control where the
// terminal's allow it, erases runs of blanks instead of writing them, puts a cell in where
// a row moved right by one (cell_insert.h), and takes a cell out and puts another in where only
// a stretch of the row moved by one (cell_pair.h). It never resets the attributes at the end of a
// present, so the next one starts from the colours left. The controls come from terminfo
// (terminal_controls.h); sending the bytes, the cursor's visibility and shape are the terminal
// display's (terminal_display.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/terminal_controls.h"
#include "platform/text_screen.h"

namespace tovmu {

// Parameterised controls as filled in once, kept for the next time (terminfo's fill-in costs
// more than the rest of a present).
class FilledControls;

class ScreenPainter {
 public:
  explicit ScreenPainter(TerminalControls controls);
  // The filled-in controls point into the painter's own.
  ScreenPainter(const ScreenPainter&) = delete;
  ScreenPainter& operator=(const ScreenPainter&) = delete;

  // The bytes that make a terminal of `lines` x `columns` (at least 25 x 80; the screen takes
  // its top left corner) show `wanted`'s cells with the cursor at `wanted`'s cursor position.
  // Empty when it shows them already.
  std::string paint(const TextScreen& wanted, int lines, int columns);

  // Before something else draws on the terminal (ncurses, after a resize or for a message):
  // the attributes switched off, and nothing known of the cells or the cursor any more.
  std::string hand_over();

  const TerminalControls& controls() const { return controls_; }

  // The terminal's state as the painter knows it.
  struct Pen {
    bool known = false;
    std::uint8_t attribute = 0;  // the screen attribute whose look the terminal has on
  };
  struct Cursor {
    bool known = false;
    int row = 0;  // from 0
    int column = 0;
    bool at_row_end = false;  // the last column was written: the cursor waits to wrap
  };
  struct Record {
    // Each cell as the terminal shows it, or -1 when it is not known.
    std::array<std::int32_t, TextScreen::kCells> cells;
    Pen pen;
    Cursor cursor;
  };

 private:
  TerminalControls controls_;
  std::shared_ptr<FilledControls> filled_;
  Record record_ = Forgotten();

  static Record Forgotten();
};

}  // namespace tovmu
