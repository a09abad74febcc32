// The keys that work by field on a real terminal: the real tovmu in a pseudo-terminal under each
// terminal type the program supports, the editor opened from the main menu on a database of
// fields 20, 50 and 9 wide. Alt-Right and Alt-Left, as an xterm-compatible terminal sends them
// (and, under xterm, as libvterm encodes them), move the cursor by field; F2, as each terminal
// type sends it, shows the ruler and hides it again. Under xterm the bytes are measured too: F2
// sends no more than a full redraw of the window, and a character typed under the field lock no
// more than one typed over (which moves nothing) and the field's characters it moved.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "harness/configuration_fixture.h"
#include "harness/scratch_directory.h"
#include "menu_steps.h"
#include "pty_terminal.h"
#include "terminal_checks.h"

namespace tovmu::e2e {
namespace {

// Full records: every column of every field holds text, so that a redraw of the window
// changes every cell.
std::vector<std::string> Records() {
  std::vector<std::string> lines;
  for (int k = 1; k <= 80; ++k) {
    std::string line = "Maker " + std::to_string(100 + k);
    line.resize(20, ' ');
    std::string item = "Widget, part " + std::to_string(k) + " ";
    while (item.size() < 50) {
      item += static_cast<char>('a' + (k + static_cast<int>(item.size())) % 26);
    }
    line += item;
    line += "   " + std::to_string(10 + k) + ".50";
    lines.push_back(line);
  }
  return lines;
}

struct TermKeys {
  const char* term;
  const char* f2;
};

class EditorFields : public ::testing::TestWithParam<TermKeys> {
 protected:
  void SetUp() override {
    scratch_.write("TOVREL.CFG", testing::ConfigurationText(testing::DatabasesNamed({"PRODUCTS"})));
    scratch_.write("PRODUCTS.TXT", testing::CrLfLines(lines_));
  }

  PtyOptions Options() const {
    PtyOptions options;
    options.term = GetParam().term;
    return options;
  }

  // From the program's start to the editor on PRODUCTS.TXT, its output taken in.
  ::testing::AssertionResult OpenTheEditor(PtyTerminal& terminal) {
    ::testing::AssertionResult opened = PassTheOpeningScreen(terminal);
    if (!opened) {
      return opened;
    }
    terminal.send("4\r");
    if (::testing::AssertionResult listed = WaitForTheEditSelection(terminal); !listed) {
      return listed;
    }
    terminal.send("1\r");
    if (!terminal.wait_until([&] { return EditorStatusShows(terminal, 1, 1); })) {
      return ::testing::AssertionFailure() << "no editor: " << terminal.row(1);
    }
    terminal.settle();
    return ::testing::AssertionSuccess();
  }

  // Out of the editor without saving, and out of the program, the terminal as it was. After an
  // edit the note on the thrown-away copy takes a key.
  void LeaveWithoutSaving(PtyTerminal& terminal, bool edited) {
    terminal.send_key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(terminal.wait_for_text(7, 1, "Save the changes ( ENTER ) = yes? "))
        << terminal.row(7);
    terminal.settle();
    terminal.send("n\r");
    if (edited) {
      ASSERT_TRUE(terminal.wait_for_text(8, 1, "The edit was thrown away")) << terminal.row(8);
      terminal.settle();
      terminal.send("\r");
    }
    ASSERT_TRUE(terminal.wait_for_text(11, 10, "Select [1-5]? ")) << terminal.row(11);
    terminal.settle();
    terminal.send("5\r");
    EXPECT_EQ(terminal.wait_exit(), 0);
    ExpectTerminalRestored(terminal);
    EXPECT_EQ(scratch_.read("PRODUCTS.TXT"), testing::CrLfLines(lines_));
  }

  const std::vector<std::string> lines_ = Records();
  testing::ScratchDirectory scratch_;
};

TEST_P(EditorFields, AltRightAndAltLeftMoveByFieldAndF2ShowsTheRuler) {
  PtyTerminal terminal({TOVMU_BINARY, (scratch_.path() / "TOVREL.CFG").string()}, Options());
  ASSERT_TRUE(OpenTheEditor(terminal));

  const std::string alt_right = "\x1b[1;3C";
  const std::string alt_left = "\x1b[1;3D";
  for (int column : {21, 71, 80}) {
    terminal.send(alt_right);
    ASSERT_TRUE(terminal.wait_until([&] { return EditorStatusShows(terminal, 1, column); }))
        << GetParam().term << ": Alt-Right to " << column << ", " << terminal.row(1);
  }
  for (int column : {71, 21, 1}) {
    terminal.send(alt_left);
    ASSERT_TRUE(terminal.wait_until([&] { return EditorStatusShows(terminal, 1, column); }))
        << GetParam().term << ": Alt-Left to " << column << ", " << terminal.row(1);
  }
  terminal.settle();
  EXPECT_EQ(terminal.cursor_column(), 1);
  EXPECT_EQ(terminal.row(2), lines_[0]) << "the moves changed no text";

  // F2 as the terminal sends it: the heading on row 2, the text from row 3, the field named.
  terminal.send(GetParam().f2);
  ASSERT_TRUE(terminal.wait_for_text(2, 1, " Manufacturer       Item")) << terminal.row(2);
  ASSERT_TRUE(terminal.wait_for_text(1, 26, "F1 1-20")) << terminal.row(1);
  terminal.settle();
  EXPECT_EQ(terminal.row(3), lines_[0]);
  EXPECT_EQ(terminal.cursor_row(), 3);
  terminal.send(GetParam().f2);
  ASSERT_TRUE(terminal.wait_for_text(2, 1, lines_[0])) << terminal.row(2);
  terminal.settle();
  EXPECT_EQ(terminal.text(1, 26, 8), std::string(8, ' '));
  EXPECT_EQ(terminal.cursor_row(), 2);

  LeaveWithoutSaving(terminal, /*edited=*/false);
}

const TermKeys kTerms[] = {
    {"xterm-256color", "\x1bOQ"},
    {"tmux-256color", "\x1bOQ"},
    {"screen", "\x1bOQ"},
    {"linux", "\x1b[[B"},
};

std::string TermTestName(const ::testing::TestParamInfo<TermKeys>& param_info) {
  std::string name = param_info.param.term;
  for (char& c : name) {
    c = (c == '-') ? '_' : c;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Terminals, EditorFields, ::testing::ValuesIn(kTerms), TermTestName);

class EditorFieldBytes : public EditorFields {};

// The keys as libvterm encodes them, and the bytes the program sends for them.
TEST_P(EditorFieldBytes, F2CostsNoMoreThanAFullRedrawAndTheLockOnlyTheFieldItMoves) {
  PtyTerminal terminal({TOVMU_BINARY, (scratch_.path() / "TOVREL.CFG").string()}, Options());
  ASSERT_TRUE(OpenTheEditor(terminal));

  terminal.send_key(VTERM_KEY_RIGHT, VTERM_MOD_ALT);
  ASSERT_TRUE(terminal.wait_until([&] { return EditorStatusShows(terminal, 1, 21); }))
      << terminal.row(1);
  terminal.send_key(VTERM_KEY_LEFT, VTERM_MOD_ALT);
  ASSERT_TRUE(terminal.wait_until([&] { return EditorStatusShows(terminal, 1, 1); }))
      << terminal.row(1);
  terminal.settle();

  // A full redraw: PgDn to a page of other lines, every cell of the window new.
  std::size_t before = terminal.bytes_received();
  terminal.send_key(VTERM_KEY_PAGEDOWN);
  ASSERT_TRUE(terminal.wait_until([&] { return EditorStatusShows(terminal, 25, 1); }));
  terminal.settle();
  const std::size_t full_redraw = terminal.bytes_received() - before;

  before = terminal.bytes_received();
  terminal.send(GetParam().f2);
  ASSERT_TRUE(terminal.wait_for_text(2, 1, " Manufacturer")) << terminal.row(2);
  terminal.settle();
  const std::size_t show = terminal.bytes_received() - before;
  before = terminal.bytes_received();
  terminal.send(GetParam().f2);
  ASSERT_TRUE(terminal.wait_for_text(2, 1, lines_[24])) << terminal.row(2);
  terminal.settle();
  const std::size_t hide = terminal.bytes_received() - before;
  EXPECT_LE(show, full_redraw);
  EXPECT_LE(hide, full_redraw);
  // With the cursor below the window's top row the text keeps its rows: the ruler covers one.
  terminal.send_key(VTERM_KEY_DOWN);
  ASSERT_TRUE(terminal.wait_until([&] { return EditorStatusShows(terminal, 26, 1); }));
  terminal.settle();
  before = terminal.bytes_received();
  terminal.send(GetParam().f2);
  ASSERT_TRUE(terminal.wait_for_text(2, 1, " Manufacturer")) << terminal.row(2);
  terminal.settle();
  const std::size_t show_in_place = terminal.bytes_received() - before;
  EXPECT_EQ(terminal.row(3), lines_[25]) << "line 26 on its row";
  terminal.send(GetParam().f2);
  ASSERT_TRUE(terminal.wait_for_text(2, 1, lines_[24])) << terminal.row(2);
  terminal.send_key(VTERM_KEY_UP);
  ASSERT_TRUE(terminal.wait_until([&] { return EditorStatusShows(terminal, 25, 1); }));
  terminal.settle();
  EXPECT_LE(show_in_place, show);

  // A character typed at the line's start: without the lock, in overtype mode (it moves
  // nothing) and with the lock, each taken back with Ctrl-Z before the next.
  auto typed_bytes = [&terminal]() {
    const std::size_t start = terminal.bytes_received();
    terminal.send("q");
    EXPECT_TRUE(terminal.wait_until([&] { return EditorStatusShows(terminal, 25, 2); }));
    terminal.settle();
    return terminal.bytes_received() - start;
  };
  auto take_back = [&terminal]() {
    terminal.send("\x1a");
    EXPECT_TRUE(terminal.wait_until([&] { return EditorStatusShows(terminal, 25, 1); }));
    terminal.settle();
  };
  const std::size_t unlocked = typed_bytes();
  take_back();
  terminal.send_key(VTERM_KEY_INS);
  ASSERT_TRUE(terminal.wait_for_text(1, 22, "   ")) << terminal.row(1);
  terminal.settle();
  const std::size_t overtyped = typed_bytes();
  take_back();
  terminal.send_key(VTERM_KEY_INS);
  terminal.send("\x14");
  ASSERT_TRUE(terminal.wait_for_text(1, 22, "FLD")) << terminal.row(1);
  terminal.settle();
  // Without the lock the rest of the row moves right by one, which the terminal does with one
  // cell put in. The lock's move ends inside the row, for which a terminal has no control of
  // its own: the painter takes a cell out after "Maker 125" and puts one in at the cursor, so
  // that the lock costs over a character typed over only those two controls (CSI 1 @ and
  // CSI P), the move to the cell taken out (CSI nn G at most) and the return to the line's
  // start; never the field's moved characters or the row.
  const std::size_t locked_start = terminal.bytes_received();
  const std::size_t locked = typed_bytes();
  EXPECT_EQ(terminal.text(2, 1, 21), "qMaker 125          W") << "the field took its last blank";
  EXPECT_NE(terminal.output().find("\x1b[P", locked_start), std::string::npos)
      << terminal.output_since(locked_start);
  constexpr std::size_t kPairControls = std::string_view("\x1b[1@\x1b[P").size();
  constexpr std::size_t kMoveAlongRow = std::string_view("\x1b[10G").size();
  constexpr std::size_t kReturn = 1;
  EXPECT_LE(locked, overtyped + kPairControls + kMoveAlongRow + kReturn)
      << terminal.output_since(locked_start);
  std::printf(
      "[ bytes ] %s: full redraw %zu, F2 shows %zu (%zu with the text in place), F2 hides %zu, "
      "typed %zu, typed over %zu, typed under the lock %zu\n",
      GetParam().term, full_redraw, show, show_in_place, hide, unlocked, overtyped, locked);

  terminal.send("\x1a");  // the typing taken back, so that leaving saves nothing
  ASSERT_TRUE(terminal.wait_until([&] { return EditorStatusShows(terminal, 25, 1); }));
  terminal.settle();
  LeaveWithoutSaving(terminal, /*edited=*/true);
}

INSTANTIATE_TEST_SUITE_P(Terminals, EditorFieldBytes, ::testing::Values(kTerms[0]), TermTestName);

}  // namespace
}  // namespace tovmu::e2e
