// The screen painter alone, its bytes fed straight to libvterm: after every change of a long,
// seeded run of the changes an editor makes to its screen (the window scrolled by one row and by
// many, either way; a block of rows inside the screen moved; a cell put in or taken out of a
// row; a page replaced; cells and colours changed at random; the screen cleared), libvterm
// shows the screen memory cell for cell, under the controls of each terminal type the program
// supports, on a terminal of exactly 80 x 25 and on a larger one (whose cells beyond the screen
// stay blank). Painting the same screen again sends nothing.
#include <gtest/gtest.h>
#include <unistd.h>
#include <vterm.h>

#include <clocale>
#include <random>
#include <string>

#include "platform/screen_painter.h"
#include "platform/terminal_controls.h"
#include "screen_memory_difference.h"
#include "vterm_cells.h"

#define NCURSES_WIDECHAR 1
#include <curses.h>

// From term.h, which cannot be included here: it names every terminfo capability by a macro
// (lines, cursor_visible, ...), and those names are ours too.
extern "C" int setupterm(const char* term, int fd, int* error);

namespace tovmu::e2e {
namespace {

// libvterm as the terminal, fed the painter's bytes directly.
class EmulatedTerminal {
 public:
  EmulatedTerminal(int lines, int columns) : vterm_(vterm_new(lines, columns)) {
    vterm_set_utf8(vterm_, 1);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_reset(screen_, 1);
  }
  ~EmulatedTerminal() { vterm_free(vterm_); }
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  void write(const std::string& bytes) { vterm_input_write(vterm_, bytes.data(), bytes.size()); }

  std::string text(int row, int column, int length) const {
    return CellText(screen_, row, column, length);
  }
  CellColours colours(int row, int column) const { return CellColoursAt(screen_, row, column); }
  int cursor_row() const { return cursor().row + 1; }
  int cursor_column() const { return cursor().col + 1; }
  // The painter leaves the cursor's visibility to the display.
  bool cursor_visible() const { return true; }

 private:
  VTermPos cursor() const {
    VTermPos position{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
    return position;
  }

  VTerm* vterm_;
  VTermScreen* screen_;
};

ColourDepth DepthOfTerminal() {
  const int colours = tigetnum("colors");
  return colours >= 16  ? ColourDepth::kSixteen
         : colours >= 8 ? ColourDepth::kEight
                        : ColourDepth::kMonochrome;
}

// Changes of the kinds an editor makes, chosen and filled in by a seeded generator.
class ScreenChanges {
 public:
  // Without `blink` no attribute has its blink bit: the terminal has no control to show it.
  ScreenChanges(unsigned seed, bool blink) : random_(seed), attribute_mask_(blink ? 0xFF : 0x7F) {
    for (int row = 1; row <= TextScreen::kRows; ++row) {
      fill_row(row);
    }
  }

  TextScreen& screen() { return screen_; }

  // One change; what it was, for a failure's message.
  std::string change() {
    const int kind = pick(0, 8);
    std::string what;
    switch (kind) {
      case 0:
      case 1: {
        const int by = pick(0, 2) == 0 ? 1 : pick(1, 23);
        move_block(2, TextScreen::kRows, kind == 0 ? by : -by);
        what = "the window scrolled " + std::to_string(kind == 0 ? by : -by);
        break;
      }
      case 2: {
        const int top = pick(1, 20);
        const int bottom = pick(top + 2, TextScreen::kRows);
        const int by = pick(1, bottom - top);
        move_block(top, bottom, pick(0, 1) == 0 ? by : -by);
        what = "rows " + std::to_string(top) + "-" + std::to_string(bottom) + " moved";
        break;
      }
      case 3:
        shift_cells(true);
        what = "a cell put in";
        break;
      case 4:
        shift_cells(false);
        what = "a cell taken out";
        break;
      case 5:
        for (int row = 2; row <= TextScreen::kRows; ++row) {
          fill_row(row);
        }
        what = "a new page";
        break;
      case 6:
        for (int k = pick(1, 40); k > 0; --k) {
          screen_.set(pick(1, TextScreen::kRows), pick(1, TextScreen::kColumns),
                      MakeCell(static_cast<std::uint8_t>(pick(0, 255)),
                               static_cast<std::uint8_t>(pick(0, 255) & attribute_mask_)));
        }
        what = "cells at random";
        break;
      case 7: {
        const std::uint8_t attribute = some_attribute();
        for (int index = 0; index < TextScreen::kCells; ++index) {
          screen_.cells()[index] = MakeCell(' ', attribute);
        }
        what = "the screen cleared";
        break;
      }
      default:
        fill_row(1);
        what = "the status row";
        break;
    }
    screen_.cursor().row = pick(1, TextScreen::kRows);
    screen_.cursor().column = pick(1, TextScreen::kColumns);
    return what;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Mostly the window's and the status row's colours, now and then any (blink and bright
  // colours included).
  std::uint8_t some_attribute() {
    static const std::uint8_t kUsual[] = {0x17, 0x17, 0x17, 0x1E, 0x4F, 0x70, 0x74, 0x07};
    return pick(0, 9) == 0 ? static_cast<std::uint8_t>(pick(0, 255) & attribute_mask_)
                           : kUsual[pick(0, std::size(kUsual) - 1)];
  }

  // Words and blanks, a marked stretch now and then, and an end in blanks.
  void fill_row(int row) {
    const std::uint8_t attribute = some_attribute();
    const int end = pick(0, TextScreen::kColumns);
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      const bool blank = column > end || pick(0, 5) == 0;
      const auto character = static_cast<std::uint8_t>(blank ? ' ' : pick(33, 254));
      screen_.set(row, column, MakeCell(character, attribute));
    }
    if (pick(0, 3) == 0) {
      const std::uint8_t marked = some_attribute();
      for (int column = pick(1, 60), k = 0; k < 15; ++k, ++column) {
        screen_.set(row, column, MakeCell(CellCharacter(screen_.at(row, column)), marked));
      }
    }
  }

  // Rows `top` .. `bottom` move `by` rows up (down when negative); new rows fill the gap.
  void move_block(int top, int bottom, int by) {
    Cell* cells = screen_.cells();
    const int count = bottom - top + 1 - (by > 0 ? by : -by);
    const int from = by > 0 ? top + by : top;
    const int to = by > 0 ? top : top - by;
    std::memmove(cells + TextScreen::IndexOf(to, 1), cells + TextScreen::IndexOf(from, 1),
                 sizeof(Cell) * TextScreen::kColumns * count);
    const int first_new = by > 0 ? top + count : top;
    for (int row = first_new; row < first_new + (by > 0 ? by : -by); ++row) {
      fill_row(row);
    }
  }

  // At a random cell of a random row, the rest of the row moves right (a cell put in) or
  // left (taken out, a blank coming in at the end).
  void shift_cells(bool insert) {
    const int row = pick(1, TextScreen::kRows);
    const int column = pick(1, TextScreen::kColumns - 1);
    Cell* at = screen_.cells() + TextScreen::IndexOf(row, column);
    const std::size_t rest = TextScreen::kColumns - column;
    if (insert) {
      std::memmove(at + 1, at, sizeof(Cell) * rest);
      *at = MakeCell(static_cast<std::uint8_t>(pick(33, 126)), CellAttribute(at[1]));
    } else {
      std::memmove(at, at + 1, sizeof(Cell) * rest);
      at[rest] = MakeCell(' ', CellAttribute(at[rest]));
    }
  }

  std::mt19937 random_;
  int attribute_mask_;
  TextScreen screen_;
};

ScreenMemory MemoryOf(const TextScreen& screen) {
  ScreenMemory memory;
  std::copy(screen.cells(), screen.cells() + TextScreen::kCells, memory.cells.begin());
  memory.cursor[0] = screen.cursor().row;
  memory.cursor[1] = screen.cursor().column;
  memory.cursor[2] = 1;
  return memory;
}

struct Case {
  const char* term;
  int lines;
  int columns;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.term << " " << c.lines << "x" << c.columns;
}

class ScreenPainterOnTerminal : public ::testing::TestWithParam<Case> {};

TEST_P(ScreenPainterOnTerminal, EveryChangeLeavesTheTerminalShowingTheScreenMemory) {
  const Case& c = GetParam();
  // The glyphs' widths are the locale's, which the display makes a UTF-8 one.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  int error = 0;
  ASSERT_EQ(setupterm(c.term, STDOUT_FILENO, &error), OK) << c.term;
  const ColourDepth depth = DepthOfTerminal();
  TerminalControls controls = ReadTerminalControls(depth, false);
  ASSERT_TRUE(controls.usable) << c.term;
  ScreenPainter painter(controls);
  EmulatedTerminal terminal(c.lines, c.columns);
  constexpr int kChanges = 400;
  for (unsigned seed : {1u, 2u}) {
    ScreenChanges changes(seed, !controls.blink.empty());
    terminal.write(painter.paint(changes.screen(), c.lines, c.columns));
    ASSERT_EQ(Difference(terminal, MemoryOf(changes.screen()), depth), std::nullopt) << c.term;
    for (int step = 0; step < kChanges; ++step) {
      const std::string what = changes.change();
      terminal.write(painter.paint(changes.screen(), c.lines, c.columns));
      std::optional<std::string> difference =
          Difference(terminal, MemoryOf(changes.screen()), depth);
      ASSERT_FALSE(difference.has_value()) << c.term << ", seed " << seed << ", step " << step
                                           << " (" << what << "): " << *difference;
      ASSERT_EQ(painter.paint(changes.screen(), c.lines, c.columns), "") << what;
      for (int row = TextScreen::kRows + 1; row <= c.lines; ++row) {
        ASSERT_EQ(terminal.text(row, 1, 1), " ") << "row " << row << " after " << what;
      }
      if (c.columns > TextScreen::kColumns) {
        ASSERT_EQ(terminal.text(step % TextScreen::kRows + 1, TextScreen::kColumns + 1, 1), " ")
            << "beyond the screen after " << what;
      }
    }
    // What another writer leaves is not the painter's: after a hand-over it draws everything.
    terminal.write(painter.hand_over());
    terminal.write("\033[H\033[2J");
    terminal.write(painter.paint(changes.screen(), c.lines, c.columns));
    EXPECT_FALSE(Difference(terminal, MemoryOf(changes.screen()), depth).has_value());
  }
}

const Case kCases[] = {
    {"xterm-256color", 25, 80},  {"tmux-256color", 25, 80}, {"screen", 25, 80},
    {"linux", 25, 80},           {"xterm-color", 25, 80},   {"vt100", 25, 80},
    {"xterm-256color", 30, 100}, {"linux", 30, 100},
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = std::string(info.param.term) + "_" + std::to_string(info.param.lines) + "x" +
                     std::to_string(info.param.columns);
  for (char& ch : name) {
    ch = ch == '-' ? '_' : ch;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Terminals, ScreenPainterOnTerminal, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
}  // namespace tovmu::e2e
