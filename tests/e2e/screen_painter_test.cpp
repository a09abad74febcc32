// The screen painter alone, its bytes fed straight to libvterm: after every change of a long,
// seeded run of the changes an editor makes to its screen (the window scrolled by one row and by
// many, either way; a block of rows inside the screen moved; a cell put in or taken out of a
// row; a cell put in or taken out of a stretch of a row, the stretch keeping its length; a page
// replaced; cells and colours changed at random; the screen cleared), libvterm
// shows the screen memory cell for cell, under the controls of each terminal type the program
// supports, on a terminal of exactly 80 x 25 and on a larger one (whose cells beyond the screen
// stay blank). Painting the same screen again sends nothing.
#include <gtest/gtest.h>
#include <unistd.h>
#include <vterm.h>

#include <clocale>
#include <cstdio>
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
    const int kind = pick(0, 10);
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
      case 9:
        shift_stretch(true);
        what = "a cell put in a stretch";
        break;
      case 10:
        shift_stretch(false);
        what = "a cell taken out of a stretch";
        break;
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
    shift(row, column, TextScreen::kColumns, insert);
  }

  // The same within a stretch of a random row, a field of the editor's: the cells past the
  // stretch stay. Now and then the stretch reaches the row's last column.
  void shift_stretch(bool insert) {
    const int row = pick(1, TextScreen::kRows);
    const int first = pick(1, TextScreen::kColumns - 1);
    const int last = pick(0, 5) == 0 ? TextScreen::kColumns : pick(first + 1, TextScreen::kColumns);
    const int column = pick(first, last - 1);
    shift(row, column, last, insert);
  }

  // From `column` to `last` (from 1) of `row`, the cells move right by one, a new character
  // coming in at `column` and the one at `last` lost; or left, a blank coming in at `last`.
  void shift(int row, int column, int last, bool insert) {
    Cell* at = screen_.cells() + TextScreen::IndexOf(row, column);
    const auto rest = static_cast<std::size_t>(last - column);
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
  // Where the terminal can take a cell out and put one in, some of the changes to a stretch of a
  // row are painted so: the run covers the pair of controls, not only the plans around it.
  const bool pairs_possible = !controls.delete_cell.empty() && !controls.insert_cell.empty() &&
                              c.columns == TextScreen::kColumns;
  int painted_with_pair = 0;
  for (unsigned seed : {1u, 2u}) {
    ScreenChanges changes(seed, !controls.blink.empty());
    terminal.write(painter.paint(changes.screen(), c.lines, c.columns));
    ASSERT_EQ(Difference(terminal, MemoryOf(changes.screen()), depth), std::nullopt) << c.term;
    for (int step = 0; step < kChanges; ++step) {
      const std::string what = changes.change();
      const std::string bytes = painter.paint(changes.screen(), c.lines, c.columns);
      terminal.write(bytes);
      if (pairs_possible && bytes.find(controls.delete_cell) != std::string::npos) {
        ++painted_with_pair;
      }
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
  if (pairs_possible) {
    EXPECT_GT(painted_with_pair, 0) << c.term;
  }
  std::printf("[ pairs ] %s %dx%d: %d presents with a cell taken out and one put in\n", c.term,
              c.lines, c.columns, painted_with_pair);
}

// A field of 20 cells followed by another: a character typed at the field's start with the
// rest of the field moved right into its last blank, and a character taken out at its start
// with a blank coming in at its end. The terminal is told to take a cell out and put one in,
// instead of being sent the field's moved characters, and the next field stays as it was.
TEST(ScreenPainterCellPair, TypingOrDeletingInAFieldTakesOneCellOutAndPutsOneIn) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  int error = 0;
  ASSERT_EQ(setupterm("xterm-256color", STDOUT_FILENO, &error), OK);
  const ColourDepth depth = DepthOfTerminal();
  TerminalControls controls = ReadTerminalControls(depth, false);
  ASSERT_EQ(controls.delete_cell, "\033[P");
  ASSERT_EQ(controls.insert_cell, "\033[1@");
  const std::uint8_t kField = MakeAttribute(7, 1);
  auto with_row = [&](const std::string& text) {
    TextScreen screen;
    for (int index = 0; index < TextScreen::kCells; ++index) {
      screen.cells()[index] = MakeCell(' ', kField);
    }
    for (std::size_t k = 0; k < text.size(); ++k) {
      screen.set(2, static_cast<int>(k) + 1, MakeCell(static_cast<std::uint8_t>(text[k]), kField));
    }
    screen.cursor().row = 2;
    screen.cursor().column = 1;
    return screen;
  };
  const std::string shown = "Manufacturer 1250   Widget 44   x";
  const std::string typed = "qManufacturer 1250  Widget 44   x";
  const std::string deleted = "anufacturer 1250    Widget 44   x";
  struct PairCase {
    const char* name;
    const std::string& wanted;
    int cursor_column;
    std::string bytes;
  };
  const PairCase cases[] = {
      // To the blank after "1250" (column 18), the cell out, back to the line's start, a blank
      // in, the typed character; the cursor is then where it belongs.
      {"typed", typed, 2, "\033[18G\033[P\r\033[1@q"},
      // The cell out where the cursor is, to the cell after "1250" (column 17), a blank in,
      // written as the field's blank, the cursor back.
      {"deleted", deleted, 1, "\033[P\033[17G\033[1@ \r"},
  };
  for (const PairCase& c : cases) {
    ScreenPainter painter(controls);
    EmulatedTerminal terminal(TextScreen::kRows, TextScreen::kColumns);
    TextScreen screen = with_row(shown);
    terminal.write(painter.paint(screen, TextScreen::kRows, TextScreen::kColumns));
    TextScreen next = with_row(c.wanted);
    next.cursor().column = c.cursor_column;
    const std::string bytes = painter.paint(next, TextScreen::kRows, TextScreen::kColumns);
    terminal.write(bytes);
    EXPECT_EQ(Difference(terminal, MemoryOf(next), depth), std::nullopt) << c.name;
    EXPECT_EQ(terminal.text(2, 1, 34), c.wanted + " ") << c.name;
    EXPECT_EQ(bytes, c.bytes) << c.name;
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
