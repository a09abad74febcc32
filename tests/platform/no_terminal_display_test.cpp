/*
 * Checks the display used when there is no terminal: input never arrives, so a wait ends the run
 * by throwing ProgramEnd with a report and status 1. A single poll returns with nothing.
 */
#include "platform/no_terminal_display.h"

#include <gtest/gtest.h>

#include "platform/program_end.h"

namespace tovmu {
namespace {

TEST(NoTerminalDisplay, PollsFindNothingAndAWaitEndsTheRun) {
  NoTerminalDisplay display;
  Keyboard keyboard;
  display.read_input(keyboard, std::chrono::milliseconds(0));
  EXPECT_TRUE(keyboard.empty());
  // A negative time-out counts as a wait just as a positive one does; only zero is a poll.
  for (auto timeout : {std::chrono::milliseconds(-1), std::chrono::milliseconds(50)}) {
    try {
      display.read_input(keyboard, timeout);
      ADD_FAILURE() << "a wait of " << timeout.count() << " ms did not end the run";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status(), 1);
      EXPECT_FALSE(end.keep_screen());
      EXPECT_EQ(end.report(), NoTerminalDisplay::kReport);
    }
  }
}

TEST(NoTerminalDisplay, ALoopOfPollsEndsTooInsteadOfSpinning) {
  NoTerminalDisplay display;
  Keyboard keyboard;
  auto poll_forever = [&] {
    for (;;) {
      display.read_input(keyboard, std::chrono::milliseconds(0));
    }
  };
  // The loop has no exit of its own, so the test finishes only because repeated polls throw in the
  // end.
  EXPECT_THROW(poll_forever(), ProgramEnd);
}

}  // namespace
}  // namespace tovmu
