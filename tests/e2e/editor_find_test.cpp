// Ctrl-F on a real terminal: the real tovmu in a pseudo-terminal under each terminal type, the
// editor opened from the main menu on a data file, the word typed at the "Find: " prompt, and
// the screen showing the match with the cursor on it; F3 (as the terminal sends it) then finds
// the next one far down the file, the window centred on it, and the one after, three lines
// below the window, which scrolls to it; every row of the window is then the text, cell for
// cell, in the text's colours; Alt-R opens the replace prompt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/configuration_fixture.h"
#include "harness/scratch_directory.h"
#include "menu_steps.h"
#include "pty_terminal.h"
#include "terminal_checks.h"

namespace tovmu::e2e {
namespace {

constexpr const char* kMenuPrompt = "Select [1-5]? ";

// Product lines; "Sprocket" stands on lines 7, 60 and 75, in other letters than the search
// text.
std::vector<std::string> ProductLines() {
  std::vector<std::string> lines;
  for (int k = 1; k <= 80; ++k) {
    std::string line = "Maker " + std::to_string(100 + k);
    line.resize(20, ' ');
    line += k == 7 || k == 60 || k == 75 ? "Spare SPROCKET size " : "Widget part size ";
    line += std::to_string(k);
    lines.push_back(line);
  }
  return lines;
}

// The window's 24 rows show lines `top` .. `top` + 23 exactly, in the text's colours (light grey
// on blue, curses 7 on 4): the terminal's copy of the screen after a redraw or a scroll.
::testing::AssertionResult WindowShows(const PtyTerminal& terminal,
                                       const std::vector<std::string>& lines, int top) {
  for (int row = 2; row <= 25; ++row) {
    std::string line = lines[static_cast<std::size_t>(top + row - 3)];
    line.resize(80, ' ');
    if (terminal.text(row, 1, 80) != line) {
      return ::testing::AssertionFailure() << "row " << row << ": " << terminal.row(row);
    }
    for (int column = 1; column <= 80; ++column) {
      const CellColours colours = terminal.colours(row, column);
      if (colours.foreground != 7 || colours.background != 4) {
        return ::testing::AssertionFailure()
               << "row " << row << " column " << column << ": colours " << colours.foreground
               << " on " << colours.background;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The terminal types the program supports, with the bytes each sends for F3.
struct FindTerminal {
  const char* term;
  const char* f3;
};

void PrintTo(const FindTerminal& terminal, std::ostream* out) {
  *out << terminal.term;
}

class EditorFind : public ::testing::TestWithParam<FindTerminal> {};

TEST_P(EditorFind, CtrlFAWordAndEnterShowTheMatchWithTheCursorOnIt) {
  testing::ScratchDirectory scratch;
  scratch.write("TOVREL.CFG", testing::ConfigurationText(testing::DatabasesNamed({"PRODUCTS"})));
  const std::vector<std::string> lines = ProductLines();
  scratch.write("PRODUCTS.TXT", testing::CrLfLines(lines));

  PtyOptions options;
  options.term = GetParam().term;
  PtyTerminal terminal({TOVMU_BINARY, (scratch.path() / "TOVREL.CFG").string()}, options);
  ASSERT_TRUE(PassTheOpeningScreen(terminal));
  terminal.send("4\r");
  ASSERT_TRUE(WaitForTheEditSelection(terminal));
  terminal.send("1\r");
  ASSERT_TRUE(terminal.wait_for_text(1, 35, "Editing: PRODUCTS.TXT")) << terminal.row(1);
  ASSERT_TRUE(terminal.wait_until([&] { return EditorStatusShows(terminal, 1, 1); }));
  terminal.settle();

  // Ctrl-F: the prompt takes the status row, the cursor after it.
  terminal.send("\x06");
  ASSERT_TRUE(terminal.wait_for_text(1, 1, "Find: ")) << terminal.row(1);
  terminal.send("sprocket");
  ASSERT_TRUE(terminal.wait_for_text(1, 7, "sprocket")) << terminal.row(1);
  EXPECT_TRUE(terminal.wait_until(
      [&] { return terminal.cursor_row() == 1 && terminal.cursor_column() == 15; }));

  terminal.send("\r");
  ASSERT_TRUE(terminal.wait_until([&] { return EditorStatusShows(terminal, 7, 27); }))
      << terminal.row(1);
  terminal.settle();
  EXPECT_EQ(terminal.text(1, 35, 21), "Editing: PRODUCTS.TXT");
  EXPECT_EQ(terminal.row(8), lines[6]);
  EXPECT_EQ(terminal.text(8, 27, 8), "SPROCKET");
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_EQ(terminal.cursor_row(), 8);
  EXPECT_EQ(terminal.cursor_column(), 27);

  // F3, as xterm sends it: the next match, far below the window, which stands in the middle
  // of the window drawn afresh (line 60 on its 12th row), the lines around it in view.
  terminal.send(GetParam().f3);
  ASSERT_TRUE(terminal.wait_until([&] { return EditorStatusShows(terminal, 60, 27); }))
      << terminal.row(1);
  terminal.settle();
  EXPECT_TRUE(WindowShows(terminal, lines, 49));
  EXPECT_EQ(terminal.row(13), lines[59]);
  EXPECT_EQ(terminal.cursor_row(), 13);
  EXPECT_EQ(terminal.cursor_column(), 27);

  // F3 again: the next match, three lines below the window, which scrolls up by three rows:
  // the terminal's delete-lines control (the same on all four) moves the rows that stay.
  const std::size_t before_scroll = terminal.bytes_received();
  terminal.send(GetParam().f3);
  ASSERT_TRUE(terminal.wait_until([&] { return EditorStatusShows(terminal, 75, 27); }))
      << terminal.row(1);
  terminal.settle();
  EXPECT_TRUE(WindowShows(terminal, lines, 52));
  EXPECT_NE(terminal.output().find("\x1B[3M", before_scroll), std::string::npos)
      << terminal.output_since(before_scroll);
  EXPECT_EQ(terminal.cursor_row(), 25);
  EXPECT_EQ(terminal.cursor_column(), 27);

  // Alt-R as a terminal sends it, Esc and r in one write: the replace prompt, not the end of
  // the edit; Esc at the prompt gives the status row back.
  terminal.send("\x1Br");
  ASSERT_TRUE(terminal.wait_for_text(1, 1, "Replace: ")) << terminal.row(1);
  terminal.settle();
  terminal.send_key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(terminal.wait_until([&] { return EditorStatusShows(terminal, 75, 27); }))
      << terminal.row(1);
  terminal.settle();

  // Out without saving, and the program ends with the terminal as it was.
  terminal.send_key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(terminal.wait_for_text(7, 1, "Save the changes ( ENTER ) = yes? "))
      << terminal.row(7);
  terminal.settle();
  terminal.send("n\r");
  ASSERT_TRUE(terminal.wait_for_text(11, 10, kMenuPrompt)) << terminal.row(11);
  terminal.settle();
  terminal.send("5\r");
  EXPECT_EQ(terminal.wait_exit(), 0);
  ExpectTerminalRestored(terminal);
  EXPECT_EQ(scratch.read("PRODUCTS.TXT"), testing::CrLfLines(lines));
}

const FindTerminal kFindTerminals[] = {
    {"xterm-256color", "\x1BOR"},
    {"tmux-256color", "\x1BOR"},
    {"screen", "\x1BOR"},
    {"linux", "\x1B[[C"},
};

std::string FindTerminalName(const ::testing::TestParamInfo<FindTerminal>& info) {
  std::string name = info.param.term;
  for (char& c : name) {
    c = c == '-' ? '_' : c;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Terminals, EditorFind, ::testing::ValuesIn(kFindTerminals),
                         FindTerminalName);

}  // namespace
}  // namespace tovmu::e2e
