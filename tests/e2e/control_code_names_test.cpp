// Database names holding control codes on a real terminal: the screens draw ESC and DEL as
// their code-page-437 glyphs (as every cell is drawn), so an ESC [2J in a name neither clears
// the screen nor reaches the terminal as a command. The batch modes' reports are held to their
// visible form in the app tests and in batch_modes_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "harness/configuration_fixture.h"
#include "harness/scratch_directory.h"
#include "pty_terminal.h"
#include "terminal_checks.h"

namespace tovmu::e2e {
namespace {

TEST(ControlCodeNames, TheScreensDrawThemAsGlyphsAndSendNoneOfThem) {
  testing::ScratchDirectory scratch;
  const std::string clearing = "HARD\x1b[2JWARE";
  scratch.write("TOVREL.CFG",
                testing::ConfigurationText(testing::DatabasesNamed({clearing, "SOFT\x7fWARE"})));
  scratch.write(clearing + ".TXT", "Acme                Keyboard\r\n");

  PtyTerminal terminal({TOVMU_BINARY, "TOVREL.CFG"});
  ASSERT_TRUE(terminal.wait_for_text(12, 27, "Press a key to begin")) << terminal.row(12);
  terminal.send(" ");
  ASSERT_TRUE(terminal.wait_for_text(11, 10, "Select [1-5]? ")) << terminal.row(11);
  const std::string title = terminal.row(1);
  ASSERT_FALSE(title.empty());
  terminal.settle();
  terminal.send("4\r");
  ASSERT_TRUE(terminal.wait_for_text(7, 1, "{1) HARD\u2190[2JWARE")) << terminal.row(7);
  EXPECT_TRUE(terminal.wait_for_text(8, 1, "{2) SOFT\u2302WARE")) << terminal.row(8);
  EXPECT_EQ(terminal.row(1), title) << "the frame is still there";
  terminal.settle();
  terminal.send("1\r");
  // As much of the name as the status line holds.
  ASSERT_TRUE(terminal.wait_for_text(1, 35, "Editing: HARD\u2190[2JWARE.TX")) << terminal.row(1);
  // The status line may come before the rest of the window: wait for the text row as well.
  EXPECT_TRUE(terminal.wait_until([&] {
    return terminal.row(2) == "Acme                Keyboard";
  })) << terminal.row(2);
  terminal.settle();
  EXPECT_EQ(terminal.output().find(clearing), std::string::npos)
      << "the name's bytes never went to the terminal";
  EXPECT_EQ(terminal.output().find("SOFT\x7f"), std::string::npos);

  terminal.send_key(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(terminal.wait_for_text(7, 1, "Save the changes ( ENTER ) = yes? "))
      << terminal.row(7);
  terminal.settle();
  terminal.send("n\r");
  ASSERT_TRUE(terminal.wait_for_text(11, 10, "Select [1-5]? ")) << terminal.row(11);
  terminal.settle();
  terminal.send("5\r");
  EXPECT_EQ(terminal.wait_exit(), 0);
  ExpectTerminalRestored(terminal);
}

}  // namespace
}  // namespace tovmu::e2e
