// Esc on a real terminal however the keys arrive: the real tovmu in a pseudo-terminal under
// xterm-256color, in the editor of menu choice 4. Esc, n and Enter written at once close the
// editor and are not taken as an answer; an Esc typed while the help window's effects run is
// read then, apart from the keys after it, so that it closes the help or the editor as it
// would at rest.
#include <gtest/gtest.h>

#include <chrono>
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

constexpr const char* kSaveQuestion = "Save the changes ( ENTER ) = yes? ";
constexpr const char* kHelpPrompt = "Press Escape to Exit Help";
const std::vector<std::string> kLines = {"Acme                Keyboard",
                                         "Midway              Mouse"};

class EscTiming : public ::testing::Test {
 protected:
  EscTiming() {
    scratch_.write("TOVREL.CFG", testing::ConfigurationText(testing::DatabasesNamed({"PRODUCTS"})));
    scratch_.write("PRODUCTS.TXT", testing::CrLfLines(kLines));
  }

  // From the start through the main menu and the selection into the editor.
  PtyTerminal& open_editor() {
    terminal_ = std::make_unique<PtyTerminal>(
        std::vector<std::string>{TOVMU_BINARY, (scratch_.path() / "TOVREL.CFG").string()});
    PtyTerminal& terminal = *terminal_;
    EXPECT_TRUE(PassTheOpeningScreen(terminal));
    terminal.send("4\r");
    EXPECT_TRUE(terminal.wait_until([&] {
      return FindRow(terminal, "Select a file # to edit ( ENTER ) = None?") != 0;
    })) << terminal.row(5);
    terminal.settle();
    terminal.send("1\r");
    EXPECT_TRUE(terminal.wait_for_text(1, 35, "Editing: PRODUCTS.TXT")) << terminal.row(1);
    terminal.settle();
    return terminal;
  }

  // Lets `time` pass while taking in what the program shows, so that it never waits to write.
  void pass(milliseconds time) {
    terminal_->wait_until([] { return false; }, time);
  }

  // At the save question: "n" leaves everything as it was and goes back to the menu, which
  // ends the program.
  void answer_no_and_quit() {
    PtyTerminal& terminal = *terminal_;
    terminal.send("n\r");
    ASSERT_TRUE(PassTheThrownAwayNote(terminal)) << terminal.row(11);
    terminal.settle();
    terminal.send("5\r");
    EXPECT_EQ(terminal.wait_exit(), 0);
    ExpectTerminalRestored(terminal);
    EXPECT_EQ(scratch_.read("PRODUCTS.TXT"), testing::CrLfLines(kLines));
  }

  testing::ScratchDirectory scratch_;
  std::unique_ptr<PtyTerminal> terminal_;
};

TEST_F(EscTiming, EscNEnterInOneWriteCloseTheEditorAndAnswerNothing) {
  PtyTerminal& terminal = open_editor();
  terminal.send("\x1bn\r");
  ASSERT_TRUE(terminal.wait_for_text(7, 1, kSaveQuestion)) << terminal.row(2);
  terminal.settle(milliseconds(300));
  EXPECT_EQ(terminal.row(7), "Save the changes ( ENTER ) = yes?") << "the n was thrown away";
  EXPECT_EQ(terminal.row(8), "") << "and so was the Enter";
  answer_no_and_quit();
}

TEST_F(EscTiming, AnEscTypedWhileTheHelpOpensClosesItAndTheNextLetterIsTyped) {
  PtyTerminal& terminal = open_editor();
  terminal.send("\x1bh");  // Alt-H as terminals send it
  pass(milliseconds(60));
  ASSERT_EQ(FindRow(terminal, std::string(" ") + kHelpPrompt), 0) << "the effect is still running";
  terminal.send("\x1b");
  pass(milliseconds(80));
  terminal.send("x");
  ASSERT_TRUE(terminal.wait_for_text(2, 1, "x" + kLines[0])) << terminal.row(2);
  terminal.settle();
  EXPECT_EQ(terminal.row(22).find(kHelpPrompt), std::string::npos) << "the help is closed";
  terminal.send("\x1b");
  ASSERT_TRUE(terminal.wait_for_text(7, 1, kSaveQuestion)) << terminal.row(7);
  terminal.settle();
  answer_no_and_quit();
}

TEST_F(EscTiming, EscAndHTypedApartWhileTheHelpClosesAreEscAndH) {
  PtyTerminal& terminal = open_editor();
  terminal.send("\x1bh");
  ASSERT_TRUE(terminal.wait_for_text(22, 27, kHelpPrompt)) << terminal.row(22);
  terminal.settle();
  // The Esc closes the help; the next Esc and the h come while its closing effect runs, a good
  // deal further apart than the Esc delay. Read together after the effect they would be Alt-H,
  // the help again; read as they come they are Esc, which ends the edit, and an h thrown away.
  terminal.send("\x1b");
  pass(milliseconds(40));
  terminal.send("\x1b");
  pass(milliseconds(120));
  terminal.send("h");
  ASSERT_TRUE(terminal.wait_for_text(7, 1, kSaveQuestion)) << terminal.row(7);
  terminal.settle(milliseconds(300));
  EXPECT_EQ(terminal.row(7), "Save the changes ( ENTER ) = yes?");
  answer_no_and_quit();
}

}  // namespace
}  // namespace tovmu::e2e
