// The headless display's two ways of scripting a key: on any read (a peek included), or only
// when the program waits for input.
#include "platform/headless_display.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/program_end.h"

namespace tovmu {
namespace {

struct Rig {
  HeadlessDisplay display;
  ManualClock clock;
  Machine machine{display, clock};
};

TEST(HeadlessDisplayTest, APressedKeyIsSeenByAPeek) {
  Rig rig;
  rig.display.press(keys::kDown);
  EXPECT_EQ(rig.machine.peek_key(), keys::kDown);
  EXPECT_EQ(rig.machine.wait_key(), keys::kDown);
}

TEST(HeadlessDisplayTest, AKeyPressedWhenWaitingIsHiddenFromPeeksAndPolls) {
  Rig rig;
  rig.display.press_when_waiting(keys::kDown);
  rig.display.press(keys::kUp);
  EXPECT_EQ(rig.machine.peek_key(), std::nullopt);
  EXPECT_EQ(rig.machine.poll_key(), std::nullopt);
  EXPECT_EQ(rig.machine.wait_key(), keys::kDown);
  EXPECT_EQ(rig.machine.peek_key(), keys::kUp) << "keys after it keep their own rule";
}

TEST(HeadlessDisplayTest, AKeyPressedWhenWaitingArrivesOnAWaitWithATimeOut) {
  Rig rig;
  rig.display.press_when_waiting(Key::Char('a'));
  rig.machine.wait_for_input(std::chrono::milliseconds(20));
  EXPECT_EQ(rig.machine.poll_key(), Key::Char('a'));
}

TEST(HeadlessDisplayTest, AProgramThatOnlyPollsStillGetsItInTheEnd) {
  Rig rig;
  rig.display.press_when_waiting(Key::Char('a'));
  std::optional<Key> key;
  long polls = 0;
  while (!(key = rig.machine.poll_key())) {
    ++polls;
  }
  EXPECT_EQ(key, Key::Char('a'));
  EXPECT_GT(polls, 1000);
  EXPECT_THROW(rig.machine.wait_key(), ScriptExhausted);
}

}  // namespace
}  // namespace tovmu
