// Ctrl-F on a real terminal: the real tovmu in a pseudo-terminal under xterm-256color, the
// editor opened from the main menu on a data file, the word typed at the "Find: " prompt, and
// the screen showing the match with the cursor on it; F3 (as xterm sends it) then finds the
// next one far down the file, the window centred on it; Alt-R opens the replace prompt.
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

// Product lines; "Sprocket" stands on lines 7 and 60, in other letters than the search text.
std::vector<std::string> ProductLines() {
  std::vector<std::string> lines;
  for (int k = 1; k <= 80; ++k) {
    std::string line = "Maker " + std::to_string(100 + k);
    line.resize(20, ' ');
    line += k == 7 || k == 60 ? "Spare SPROCKET size " : "Widget part size ";
    line += std::to_string(k);
    lines.push_back(line);
  }
  return lines;
}

bool StatusShows(const PtyTerminal& terminal, int line, int column) {
  const std::string numbers = "L " + std::to_string(line) + " ";
  const std::string column_numbers = "C " + std::to_string(column) + " ";
  return terminal.text(1, 1, static_cast<int>(numbers.size())) == numbers &&
         terminal.text(1, 11, static_cast<int>(column_numbers.size())) == column_numbers;
}

TEST(EditorFind, CtrlFAWordAndEnterShowTheMatchWithTheCursorOnIt) {
  testing::ScratchDirectory scratch;
  scratch.write("TOVREL.CFG", testing::ConfigurationText(testing::DatabasesNamed({"PRODUCTS"})));
  const std::vector<std::string> lines = ProductLines();
  scratch.write("PRODUCTS.TXT", testing::CrLfLines(lines));

  PtyTerminal terminal({TOVMU_BINARY, (scratch.path() / "TOVREL.CFG").string()});
  ASSERT_TRUE(PassTheOpeningScreen(terminal));
  terminal.send("4\r");
  ASSERT_TRUE(WaitForTheEditSelection(terminal));
  terminal.send("1\r");
  ASSERT_TRUE(terminal.wait_for_text(1, 35, "Editing: PRODUCTS.TXT")) << terminal.row(1);
  ASSERT_TRUE(terminal.wait_until([&] { return StatusShows(terminal, 1, 1); }));
  terminal.settle();

  // Ctrl-F: the prompt takes the status row, the cursor after it.
  terminal.send("\x06");
  ASSERT_TRUE(terminal.wait_for_text(1, 1, "Find: ")) << terminal.row(1);
  terminal.send("sprocket");
  ASSERT_TRUE(terminal.wait_for_text(1, 7, "sprocket")) << terminal.row(1);
  EXPECT_TRUE(terminal.wait_until(
      [&] { return terminal.cursor_row() == 1 && terminal.cursor_column() == 15; }));

  terminal.send("\r");
  ASSERT_TRUE(terminal.wait_until([&] { return StatusShows(terminal, 7, 27); })) << terminal.row(1);
  terminal.settle();
  EXPECT_EQ(terminal.text(1, 35, 21), "Editing: PRODUCTS.TXT");
  EXPECT_EQ(terminal.row(8), lines[6]);
  EXPECT_EQ(terminal.text(8, 27, 8), "SPROCKET");
  EXPECT_TRUE(terminal.cursor_visible());
  EXPECT_EQ(terminal.cursor_row(), 8);
  EXPECT_EQ(terminal.cursor_column(), 27);

  // F3, as xterm sends it: the next match, far below the window, which stands in the middle
  // of the window drawn afresh (line 60 on its 12th row), the lines around it in view.
  terminal.send("\x1BOR");
  ASSERT_TRUE(terminal.wait_until([&] { return StatusShows(terminal, 60, 27); }))
      << terminal.row(1);
  terminal.settle();
  EXPECT_EQ(terminal.row(2), lines[48]);
  EXPECT_EQ(terminal.row(13), lines[59]);
  EXPECT_EQ(terminal.row(25), lines[71]);
  EXPECT_EQ(terminal.cursor_row(), 13);
  EXPECT_EQ(terminal.cursor_column(), 27);

  // Alt-R as a terminal sends it, Esc and r in one write: the replace prompt, not the end of
  // the edit; Esc at the prompt gives the status row back.
  terminal.send("\x1Br");
  ASSERT_TRUE(terminal.wait_for_text(1, 1, "Replace: ")) << terminal.row(1);
  terminal.settle();
  terminal.send_key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(terminal.wait_until([&] { return StatusShows(terminal, 60, 27); }))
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

}  // namespace
}  // namespace tovmu::e2e
