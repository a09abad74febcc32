// The headless display's ways of scripting a key: on any read (a peek included), only when the
// program waits for input, or as terminal input arriving at a time on the display's clock.
#include "harness/headless_display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/clock.h"
#include "platform/machine.h"

namespace tovmu {
namespace {

// Members are built in the order written, and the machine is made from the display and the clock,
// so it must stay below both.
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

// The plain kUp stands behind kDown in the script, so neither the peek nor the poll may skip ahead
// to it.
TEST(HeadlessDisplayTest, AKeyPressedWhenWaitingIsHiddenFromPeeksAndPolls) {
  Rig rig;
  rig.display.press_when_waiting(keys::kDown);
  rig.display.press(keys::kUp);
  EXPECT_EQ(rig.machine.peek_key(), std::nullopt);
  EXPECT_EQ(rig.machine.poll_key(), std::nullopt);
  EXPECT_EQ(rig.machine.wait_key(), keys::kDown);
  EXPECT_EQ(rig.machine.peek_key(), keys::kUp) << "keys after it keep their own rule";
}

// A wait with a time-out counts as waiting too: it lets the key out, and the poll after it takes
// it.
TEST(HeadlessDisplayTest, AKeyPressedWhenWaitingArrivesOnAWaitWithATimeOut) {
  Rig rig;
  rig.display.press_when_waiting(Key::Char('a'));
  rig.machine.wait_for_input(std::chrono::milliseconds(20));
  EXPECT_EQ(rig.machine.poll_key(), Key::Char('a'));
}

// The loop has no limit of its own; it ends because the display gives in after more than 1000
// empty polls. The script is then used up, so the last wait throws.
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

using std::chrono::milliseconds;
constexpr std::uint8_t kUsesAltH[] = {scan::kAltH};

TEST(HeadlessDisplayTest, ArrivingInputIsDecodedWithItsTimes) {
  struct Case {
    const char* name;
    int escape_at_ms;
    int letter_at_ms;
    std::vector<Key> keys;  // taken by a reader that uses Alt-H
  };
  // A gap of 20 ms (40 to 60) still joins Esc and h into Alt-H, one of 30 ms (40 to 70) leaves two
  // keys.
  const Case kCases[] = {
      {"one burst", 0, 0, {Key::Extended(scan::kAltH)}},
      {"within the Esc delay", 40, 60, {Key::Extended(scan::kAltH)}},
      {"apart", 40, 70, {keys::kEsc, Key::Char('h')}},
  };
  for (const Case& c : kCases) {
    Rig rig;
    rig.display.arrive(milliseconds(c.escape_at_ms), U"\x1b");
    rig.display.arrive(milliseconds(c.letter_at_ms), U"h");
    // F1 marks the end: it stops the loop without being recorded, and its arrival gives the clock
    // a known last value.
    rig.display.arrive(milliseconds(500), keys::kF1);
    std::vector<Key> taken;
    for (Key key = rig.machine.wait_key(kUsesAltH); key != keys::kF1;
         key = rig.machine.wait_key(kUsesAltH)) {
      taken.push_back(key);
    }
    EXPECT_EQ(taken, c.keys) << c.name;
    EXPECT_EQ(rig.display.now(), milliseconds(500)) << c.name << ": a wait lasts to the arrival";
  }
}

TEST(HeadlessDisplayTest, TimePassesWithFramesPausesAndWaits) {
  Rig rig;
  rig.display.arrive(milliseconds(100), U"a");
  EXPECT_EQ(rig.machine.poll_key(), std::nullopt) << "a poll takes no time";
  rig.machine.step();
  EXPECT_EQ(rig.display.now(), milliseconds(0)) << "nor does a step";
  for (int frame = 0; frame < 3; ++frame) {
    rig.machine.present_frame();
  }
  // Three frames of 16'666'667 ns each.
  EXPECT_EQ(rig.display.now(), std::chrono::nanoseconds(50'000'001));
  rig.machine.wait_for_next_tick();
  EXPECT_EQ(rig.clock.ticks(), 1u);
  // A tick is about 54.9 ms, so the clock now stands near 104.9 ms, past the arrival of the 'a'
  // that the next step takes.
  EXPECT_EQ(rig.display.now(), std::chrono::nanoseconds(50'000'001) + TimeOfTick(1))
      << "a tick's pause, on the manual clock a whole tick";
  rig.machine.step();
  EXPECT_EQ(rig.machine.keyboard().take(), Key::Char('a')) << "arrived at 100 ms, taken by a step";

  // The 20 ms wait runs out long before 300 ms. The second may last 500 ms but returns at the
  // arrival, so the clock reads 300 ms, not about 625.
  rig.display.arrive(milliseconds(300), U"b");
  rig.machine.wait_for_input(milliseconds(20));
  EXPECT_EQ(rig.machine.poll_key(), std::nullopt) << "not there yet";
  rig.machine.wait_for_input(milliseconds(500));
  EXPECT_EQ(rig.display.now(), milliseconds(300));
  EXPECT_EQ(rig.machine.poll_key(), Key::Char('b'));
}

// The wait can't settle the Esc at 0 ms. It goes on to the h at 10 ms, which completes Alt-H, and
// the clock stops there.
TEST(HeadlessDisplayTest, AnEscWaitsTheDelayForWhatFollowsIt) {
  Rig rig;
  rig.display.arrive(milliseconds(0), U"\x1b");
  rig.display.arrive(milliseconds(10), U"h");
  EXPECT_EQ(rig.machine.wait_key(kUsesAltH), Key::Extended(scan::kAltH));
  EXPECT_EQ(rig.display.now(), milliseconds(10));
  EXPECT_THROW(rig.machine.wait_key(), ScriptExhausted);
}

// All three kinds share one queue: the poll finds nothing because '3', now at its head, needs a
// wait.
TEST(HeadlessDisplayTest, ArrivalsKeepTheirPlaceAmongPressedKeys) {
  Rig rig;
  rig.display.press(Key::Char('1'));
  rig.display.arrive(milliseconds(0), U"2");
  rig.display.press_when_waiting(Key::Char('3'));
  EXPECT_EQ(rig.machine.wait_key(), Key::Char('1'));
  EXPECT_EQ(rig.machine.wait_key(), Key::Char('2'));
  EXPECT_EQ(rig.machine.poll_key(), std::nullopt);
  EXPECT_EQ(rig.machine.wait_key(), Key::Char('3'));
}

}  // namespace
}  // namespace tovmu
