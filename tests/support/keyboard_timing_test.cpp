/*
 * Checks that peeking reports a waiting key without taking it, and that waiting lasts the given
 * number of clock ticks.
 */
#include "support/keyboard_timing.h"

#include <gtest/gtest.h>

#include "video_fixture.h"

namespace tovmu {
namespace {

using testing::VideoFixture;

TEST(KeyPeekTest, ReportsTheWaitingKeyAndLeavesIt) {
  struct Case {
    Key key;
    int peeked;
  };
  // Extended keys come back negative, as -72 for the up arrow, while character 255 stays positive.
  constexpr Case kCases[] = {
      {keys::kUp, -72},      {Key::Char('a'), 97}, {keys::kF1, -59},
      {Key::Char(255), 255}, {keys::kEsc, 27},
  };
  for (const Case& c : kCases) {
    VideoFixture f;
    f.display().press(c.key);
    // A second key shows that the peeks removed nothing and poll_key took just one.
    f.display().press(Key::Char('z'));
    EXPECT_EQ(KeyPeek(f.machine()), c.peeked);
    EXPECT_EQ(KeyPeek(f.machine()), c.peeked);
    EXPECT_EQ(f.machine().poll_key(), c.key);
    EXPECT_EQ(KeyPeek(f.machine()), 'z');
  }
}

TEST(KeyPeekTest, NothingWaiting) {
  VideoFixture f;
  EXPECT_EQ(KeyPeek(f.machine()), 0);
}

TEST(WaitTicksTest, WaitsForNTickChangesAfterPresenting) {
  struct Case {
    int n;
    std::uint32_t ticks;
    int presents;
  };
  // Counts of zero or less return without presenting; five ticks still present once.
  constexpr Case kCases[] = {{0, 0, 0}, {-5, 0, 0}, {1, 1, 1}, {5, 5, 1}};
  for (const Case& c : kCases) {
    VideoFixture f;
    f.clock().advance(100);
    WaitTicks(f.machine(), c.n);
    EXPECT_EQ(f.clock().ticks() - 100, c.ticks) << "n " << c.n;
    EXPECT_EQ(f.display().presents(), c.presents) << "n " << c.n;
  }
}

}  // namespace
}  // namespace tovmu
