// An edit on a real terminal that ends without Esc: SIGHUP, SIGTERM, SIGINT, or the terminal
// closed under it, right after the keys, before the editor's own pause would have written a
// copy. The program writes the recovery copy on its way out and ends (128 + the signal; a
// closed terminal ends with 1 or with the hangup's signal, whichever the program notices
// first), the data file as it was; the next edit offers the copy and takes R, D or Esc. And a
// SIGKILL 3 seconds after the last key: the pause has written the copy by then.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "doorfiles/recovery_copy.h"
#include "harness/configuration_fixture.h"
#include "harness/scratch_directory.h"
#include "pty_terminal.h"
#include "terminal_checks.h"

namespace tovmu::e2e {
namespace {

constexpr const char* kMenuPrompt = "Select [1-5]? ";
const std::vector<std::string> kLines = {"Acme      Anvil     12", "Bolt      Nut       03"};

class RecoveryCopyEnd : public ::testing::Test {
 protected:
  RecoveryCopyEnd() {
    scratch_.write("TOVREL.CFG", testing::ConfigurationText(testing::DatabasesNamed({"PRODUCTS"})));
    scratch_.write("PRODUCTS.TXT", testing::CrLfLines(kLines));
  }

  // The program started, past its first screen, and menu choice 4 on the database: the screen
  // then shows either the editor or the offer of a copy.
  PtyTerminal& start_edit() {
    terminal_ = std::make_unique<PtyTerminal>(
        std::vector<std::string>{TOVMU_BINARY, (scratch_.path() / "TOVREL.CFG").string()});
    PtyTerminal& terminal = *terminal_;
    EXPECT_TRUE(terminal.wait_for_text(12, 27, "Press a key to begin")) << terminal.row(12);
    terminal.send(" ");
    // A copy left by the last run is named first, in a note that takes a key.
    EXPECT_TRUE(terminal.wait_until([&terminal] {
      return terminal.text(11, 10, 14) == kMenuPrompt ||
             terminal.row(10).starts_with("An unsaved edit is kept");
    }));
    if (terminal.row(10).starts_with("An unsaved edit is kept")) {
      terminal.settle();
      terminal.send(" ");
      EXPECT_TRUE(terminal.wait_for_text(11, 10, kMenuPrompt)) << terminal.row(11);
    }
    terminal.settle();
    terminal.send("4\r");
    EXPECT_TRUE(terminal.wait_until([&terminal] {
      return FindRow(terminal, "Select a file # to edit ( ENTER ) = None?") > 0;
    }));
    terminal.settle();
    terminal.send("1\r");
    return terminal;
  }

  bool in_editor() { return terminal_->wait_for_text(1, 35, "Editing: PRODUCTS.TXT"); }

  // The copy's first line, or what is wrong with it.
  std::string copied_line() {
    CopyReading reading = ReadRecoveryCopy((scratch_.path() / "PRODUCTS.TXT").string());
    if (reading.finding != CopyFinding::kFound) {
      return reading.finding == CopyFinding::kNone ? "<no copy>" : reading.cause;
    }
    return std::string(reading.copy.text.lines[1]);
  }
  bool copy_exists() { return scratch_.exists(".PRODUCTS.TXT.tovmu-recover"); }

  testing::ScratchDirectory scratch_;
  std::unique_ptr<PtyTerminal> terminal_;
};

TEST_F(RecoveryCopyEnd, EachWayOutWritesTheCopyAndTheNextEditOffersIt) {
  constexpr int kHangUp = 0;  // the terminal closed rather than a signal sent
  struct Case {
    const char* what;
    int signal_number;
    char answer;  // at the offer
  };
  for (const Case& c : {Case{"SIGHUP", SIGHUP, 'r'}, Case{"SIGTERM", SIGTERM, 'd'},
                        Case{"SIGINT", SIGINT, '\x1b'}, Case{"closed", kHangUp, 'R'}}) {
    SCOPED_TRACE(c.what);
    PtyTerminal& terminal = start_edit();
    ASSERT_TRUE(in_editor()) << terminal.row(7);
    terminal.settle();
    terminal.send("NEW ");
    ASSERT_TRUE(terminal.wait_for_text(2, 1, "NEW Acme"));
    if (c.signal_number == kHangUp) {
      terminal.hang_up();
      std::optional<int> status = terminal.wait_exit();
      ASSERT_TRUE(status.has_value());
      EXPECT_TRUE(*status == 1 || *status == 128 + SIGHUP) << *status;
    } else {
      terminal.signal(c.signal_number);
      EXPECT_EQ(terminal.wait_exit(), 128 + c.signal_number);
      ExpectTerminalRestored(terminal);
    }
    EXPECT_EQ(copied_line(), "NEW " + kLines[0]);
    EXPECT_EQ(scratch_.read("PRODUCTS.TXT"), testing::CrLfLines(kLines));

    PtyTerminal& next = start_edit();
    ASSERT_TRUE(next.wait_until([&next] {
      return next.row(7).starts_with("Recovery copy of an unsaved edit of PRODUCTS.TXT");
    })) << next.row(7);
    ASSERT_TRUE(next.wait_for_text(
        10, 1, "R = edit the copy   D = delete it, edit the file   Esc = back to the menu"))
        << next.row(10);
    EXPECT_NE(next.row(8).find("differs from the file in 1 line"), std::string::npos)
        << next.row(8);
    next.settle();
    next.send(std::string(1, c.answer));
    if (c.answer == '\x1b') {
      ASSERT_TRUE(next.wait_for_text(11, 10, kMenuPrompt)) << next.row(11);
      EXPECT_TRUE(copy_exists()) << "Esc keeps the copy";
    } else {
      ASSERT_TRUE(in_editor()) << next.row(7);
      std::string first = c.answer == 'd' ? kLines[0] : "NEW " + kLines[0];
      EXPECT_TRUE(next.wait_for_text(2, 1, first)) << next.row(2);
      EXPECT_EQ(copy_exists(), c.answer != 'd');
      next.settle();
      next.send_key(VTERM_KEY_ESCAPE);
      ASSERT_TRUE(next.wait_for_text(7, 1, "Save the changes ( ENTER ) = yes? ")) << next.row(7);
      next.settle();
      next.send("n\r");
      ASSERT_TRUE(PassTheThrownAwayNote(next)) << next.row(11);
      EXPECT_FALSE(copy_exists()) << "no edit left to keep";
    }
    next.settle();
    next.send("5\r");
    EXPECT_EQ(next.wait_exit(), 0);
    ExpectTerminalRestored(next);
    EXPECT_EQ(scratch_.read("PRODUCTS.TXT"), testing::CrLfLines(kLines));
    std::filesystem::remove(scratch_.path() / ".PRODUCTS.TXT.tovmu-recover");
  }
}

TEST_F(RecoveryCopyEnd, ASigkillThreeSecondsAfterTheLastKeyFindsTheTextInTheCopy) {
  PtyTerminal& terminal = start_edit();
  ASSERT_TRUE(in_editor());
  terminal.settle();
  terminal.send("KEPT ");
  ASSERT_TRUE(terminal.wait_for_text(2, 1, "KEPT Acme"));
  terminal.wait_until([] { return false; }, std::chrono::milliseconds(3000));
  terminal.signal(SIGKILL);
  EXPECT_EQ(terminal.wait_exit(), 128 + SIGKILL);
  EXPECT_EQ(copied_line(), "KEPT " + kLines[0]);
  EXPECT_EQ(scratch_.read("PRODUCTS.TXT"), testing::CrLfLines(kLines));
}

}  // namespace
}  // namespace tovmu::e2e
