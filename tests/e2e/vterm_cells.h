// Reading libvterm's screen back: a cell's character as UTF-8 and its colours, for the pty
// terminal (pty_terminal.h) and for tests that feed bytes to libvterm themselves.
#pragma once

#include <vterm.h>

#include <string>

namespace tovmu::e2e {

// A cell's colours as libvterm reports them: palette indexes, which are curses colour numbers.
// -1 stands for the terminal's default colour.
struct CellColours {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
};

// `length` cells from (row, column), counted from 1, as UTF-8; a cell never written is a blank.
std::string CellText(VTermScreen* screen, int row, int column, int length);
CellColours CellColoursAt(VTermScreen* screen, int row, int column);

}  // namespace tovmu::e2e
