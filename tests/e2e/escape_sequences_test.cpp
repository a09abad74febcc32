// Escape sequences and pastes on a real terminal: the real tovmu in a pseudo-terminal under
// xterm-256color. Sequences the program has no use for (paste markers, focus reports, a device
// attributes reply, mouse reports, unknown CSI and SS3 keys) are sent in the editor, the help
// window and the main menu's input field: none ends the editor or the help, changes the text or
// types into the field. A bracketed paste goes into the text as text and comes out with one
// Ctrl-Z; an Alt letter in the editor or the help leaves no letter in the saved file.
#include <gtest/gtest.h>

#include <memory>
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
constexpr const char* kSaveQuestion = "Save the changes ( ENTER ) = yes? ";
constexpr const char* kSortQuestion =
    "Sort this database keying on the leftmost field ( ENTER ) = yes? ";
constexpr const char* kFileName = "PRODUCTS.TXT";

struct Sequence {
  const char* name;
  const char* bytes;
};
// In this order: the paste markers come as a pair, so nothing after them is pasted text.
const Sequence kSequences[] = {
    {"paste start", "\x1b[200~"},
    {"paste end", "\x1b[201~"},
    {"focus in", "\x1b[I"},
    {"focus out", "\x1b[O"},
    {"device attributes reply", "\x1b[?1;2c"},
    {"SGR mouse press", "\x1b[<0;12;5M"},
    {"SGR mouse release", "\x1b[<0;12;5m"},
    {"X10 mouse report", "\x1b[M !!"},
    {"unknown CSI with parameters", "\x1b[15;3~"},
    {"Ctrl-Shift-Left", "\x1b[1;6D"},
    {"CSI with an intermediate byte", "\x1b[2 q"},
    {"SS3 keypad star", "\x1bOj"},
    {"SS3 keypad equals", "\x1bOX"},
    {"SS3 with a modifier", "\x1bO5P"},
};

const std::vector<std::string> kLines = {"Zenith              Monitor 17 inch",
                                         "Acme                Keyboard",
                                         "Midway              Mouse"};

// A line as the save writes it: 79 characters and CR LF.
std::string SavedLine(std::string line) {
  line.resize(79, ' ');
  return line + "\r\n";
}

std::string SavedLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += SavedLine(line);
  }
  return bytes;
}

// Whether the program's last word on bracketed paste (mode 2004) is `on`; none counts as off.
bool PasteBracketsOn(const PtyTerminal& terminal) {
  const std::string& output = terminal.output();
  const std::size_t on = output.rfind("\x1b[?2004h");
  const std::size_t off = output.rfind("\x1b[?2004l");
  return on != std::string::npos && (off == std::string::npos || off < on);
}

class EscapeSequences : public ::testing::Test {
 protected:
  EscapeSequences() {
    scratch_.write("TOVREL.CFG", testing::ConfigurationText(testing::DatabasesNamed({"PRODUCTS"})));
    scratch_.write(kFileName, testing::CrLfLines(kLines));
  }

  PtyTerminal& start() {
    terminal_ = std::make_unique<PtyTerminal>(
        std::vector<std::string>{TOVMU_BINARY, (scratch_.path() / "TOVREL.CFG").string()});
    PtyTerminal& terminal = *terminal_;
    EXPECT_TRUE(PassTheOpeningScreen(terminal));
    return terminal;
  }

  void edit_from_menu() {
    PtyTerminal& terminal = *terminal_;
    terminal.send("4\r");
    ASSERT_TRUE(WaitForTheEditSelection(terminal));
    terminal.send("1\r");
    ASSERT_TRUE(terminal.wait_for_text(1, 35, std::string("Editing: ") + kFileName))
        << terminal.row(1);
    ASSERT_TRUE(wait_for_cursor(1, 1));
    terminal.settle();
  }

  bool wait_for_cursor(int line, int column) {
    PtyTerminal& terminal = *terminal_;
    const std::string lines = "L " + std::to_string(line) + " ";
    const std::string columns = "C " + std::to_string(column) + " ";
    return terminal.wait_until([&] {
      return terminal.text(1, 1, static_cast<int>(lines.size())) == lines &&
             terminal.text(1, 11, static_cast<int>(columns.size())) == columns;
    });
  }

  // The editor shows the data file's lines as they were, the cursor at line 1, column 1.
  void expect_text_unchanged(const char* after) {
    PtyTerminal& terminal = *terminal_;
    EXPECT_EQ(terminal.text(1, 35, 21), std::string("Editing: ") + kFileName) << after;
    for (std::size_t k = 0; k < kLines.size(); ++k) {
      EXPECT_EQ(terminal.row(static_cast<int>(k) + 2), kLines[k]) << after;
    }
    EXPECT_EQ(terminal.row(5), "") << after;
    EXPECT_EQ(terminal.text(1, 1, 14), "L 1       C 1 ") << after;
  }

  // Esc and the save question answered with `answer`; for a yes, no sort, the build, and back
  // at the menu.
  void leave_editor(const std::string& answer) {
    PtyTerminal& terminal = *terminal_;
    terminal.send_key(VTERM_KEY_ESCAPE);
    finish_save_question(answer);
  }

  void finish_save_question(const std::string& answer) {
    PtyTerminal& terminal = *terminal_;
    ASSERT_TRUE(terminal.wait_for_text(7, 1, kSaveQuestion)) << terminal.row(7);
    terminal.settle();
    terminal.send(answer);
    if (answer == "n\r") {
      ASSERT_TRUE(PassTheThrownAwayNote(terminal)) << terminal.row(11);
      return;
    }
    ASSERT_TRUE(terminal.wait_for_text(8, 1, kSortQuestion)) << terminal.row(8);
    terminal.settle();
    terminal.send("n\r");
    ASSERT_TRUE(terminal.wait_for_text(12, 31, "Indexing Completed!", std::chrono::seconds(20)))
        << terminal.row(12);
    terminal.settle();
    terminal.send(" ");
    ASSERT_TRUE(terminal.wait_for_text(11, 10, kMenuPrompt)) << terminal.row(11);
  }

  void quit() {
    PtyTerminal& terminal = *terminal_;
    terminal.settle();
    terminal.send("5\r");
    EXPECT_EQ(terminal.wait_exit(), 0);
    ExpectTerminalRestored(terminal);
  }

  testing::ScratchDirectory scratch_;
  std::unique_ptr<PtyTerminal> terminal_;
};

TEST_F(EscapeSequences, InTheEditorNoneEndsItOrChangesTheText) {
  PtyTerminal& terminal = start();
  edit_from_menu();
  for (const Sequence& sequence : kSequences) {
    terminal.send(sequence.bytes);
    terminal.settle(milliseconds(100));
    expect_text_unchanged(sequence.name);
  }
  // Keys still work as before: a letter is typed at the cursor.
  terminal.send("Q");
  ASSERT_TRUE(wait_for_cursor(1, 2)) << terminal.row(1);
  // The status line may come before the text row: wait for the row as well.
  EXPECT_TRUE(terminal.wait_until([&] { return terminal.row(2) == "Q" + kLines[0]; }))
      << terminal.row(2);
  leave_editor("n\r");
  EXPECT_EQ(scratch_.read(kFileName), testing::CrLfLines(kLines));
  quit();
}

TEST_F(EscapeSequences, InTheHelpWindowNoneAndNoAltLetterClosesItOrTypes) {
  PtyTerminal& terminal = start();
  edit_from_menu();
  terminal.send("\x1bh");
  ASSERT_TRUE(terminal.wait_until([&] {
    return terminal.row(3).find("TOVMU Help Screen") != std::string::npos;
  })) << terminal.row(3);
  terminal.settle();
  std::vector<Sequence> sent(std::begin(kSequences), std::end(kSequences));
  // Alt-X, Alt-H, Alt-Q, Alt-N and Alt-1 (Esc, then the digit: "\x1b1" would be one code).
  for (const char* alt : {"\x1bx", "\x1bh", "\x1bq", "\x1bn", "\x1b\x31"}) {
    sent.push_back({alt, alt});
  }
  for (const Sequence& sequence : sent) {
    terminal.send(sequence.bytes);
    terminal.settle(milliseconds(100));
    EXPECT_NE(terminal.row(3).find("TOVMU Help Screen"), std::string::npos) << sequence.name;
  }
  terminal.send_key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.row(2) == kLines[0]; })) << terminal.row(2);
  terminal.settle();
  expect_text_unchanged("the help closed");
  // Saved as it is: no letter of the Alt keys made its way into the text.
  leave_editor("\r");
  EXPECT_EQ(scratch_.read(kFileName), SavedLines(kLines));
  quit();
}

TEST_F(EscapeSequences, AtTheMenusInputFieldNoneTypesAndAPasteNeverAnswers) {
  PtyTerminal& terminal = start();
  for (const Sequence& sequence : kSequences) {
    terminal.send(sequence.bytes);
    terminal.settle(milliseconds(100));
    EXPECT_EQ(terminal.text(11, 10, 19), std::string(kMenuPrompt) + "     ") << sequence.name;
  }
  // A paste with a line end fills the field but does not answer; Enter typed does.
  terminal.send("\x1b[200~4\r\n\x1b[201~");
  ASSERT_TRUE(terminal.wait_until([&] { return terminal.text(11, 24, 1) == "4"; }))
      << terminal.row(11);
  terminal.settle();
  EXPECT_EQ(terminal.text(11, 24, 2), "4 ");
  edit_from_menu();  // its "4" makes the field "44": the menu takes the leading number
  leave_editor("n\r");
  quit();
}

TEST_F(EscapeSequences, AnAltLetterInTheEditorEndsItAndNeverReachesTheText) {
  PtyTerminal& terminal = start();
  edit_from_menu();
  // Alt-X, which the editor has no use for, is Esc and x: the Esc ends the edit, and the x,
  // waiting with it, goes with the keys the end of the edit throws away.
  terminal.send("\x1bx");
  ASSERT_TRUE(terminal.wait_for_text(7, 1, kSaveQuestion)) << terminal.row(7);
  terminal.settle();
  EXPECT_EQ(terminal.text(7, 35, 1), " ") << terminal.row(7);
  finish_save_question("\r");
  EXPECT_EQ(scratch_.read(kFileName), SavedLines(kLines));
  quit();
}

TEST_F(EscapeSequences, APasteIsTextAndOneCtrlZTakesItBack) {
  PtyTerminal& terminal = start();
  EXPECT_FALSE(PasteBracketsOn(terminal)) << "off at the menu";
  edit_from_menu();
  EXPECT_TRUE(PasteBracketsOn(terminal)) << "on while the editor runs";
  // Lines with commas, a Tab, an Esc and Ctrl-Y in them; CR LF line ends.
  terminal.send("\x1b[200~one, two\tthree\r\nfour\x1b five\x19\r\n\x1b[201~");
  ASSERT_TRUE(wait_for_cursor(3, 1)) << terminal.row(1);
  terminal.settle();
  EXPECT_TRUE(terminal.row(2).starts_with("one, two ")) << terminal.row(2);
  EXPECT_TRUE(terminal.row(2).ends_with(" three")) << terminal.row(2);
  EXPECT_EQ(terminal.row(3), "four five");
  EXPECT_EQ(terminal.row(4), kLines[0]);
  const std::string pasted_line = terminal.row(2);

  terminal.send("\x1a");  // Ctrl-Z
  ASSERT_TRUE(wait_for_cursor(1, 1)) << terminal.row(1);
  terminal.settle();
  expect_text_unchanged("Ctrl-Z");
  terminal.send("\x12");  // Ctrl-R
  ASSERT_TRUE(wait_for_cursor(3, 1)) << terminal.row(1);
  terminal.settle();
  EXPECT_EQ(terminal.row(3), "four five");

  leave_editor("\r");
  EXPECT_FALSE(PasteBracketsOn(terminal)) << "off once the editor has ended";
  std::vector<std::string> saved = {pasted_line, "four five"};
  saved.insert(saved.end(), kLines.begin(), kLines.end());
  EXPECT_EQ(scratch_.read(kFileName), SavedLines(saved));
  quit();
}

}  // namespace
}  // namespace tovmu::e2e
