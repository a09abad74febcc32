#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tovmu {
namespace {

using std::chrono::nanoseconds;

// Each tick begins exactly where the counter turns over, also after hours of running: the
// products of nanoseconds and the tick rate leave the 64-bit range after about two hours.
TEST(Clock, TicksTurnOverWhereEachTickBegins) {
  struct Case {
    const char* name;
    std::uint64_t tick;
    std::int64_t begins_at_ns;
  };
  constexpr Case kCases[] = {
      {"first second", 18, 988'657'221},
      {"just under two hours", 140'737, 7'730'036'182'243},
      {"just over two hours", 140'738, 7'730'091'107'644},
      {"one day", 1'573'040, 86'399'853'031'642},
      {"last tick of the 32-bit counter", 4'294'967'295, 235'902'801'622'149'849},
  };
  for (const Case& c : kCases) {
    nanoseconds begins = TimeOfTick(c.tick);
    EXPECT_EQ(begins.count(), c.begins_at_ns) << c.name;
    EXPECT_EQ(TicksAfter(begins), c.tick) << c.name;
    EXPECT_EQ(TicksAfter(begins - nanoseconds(1)), c.tick - 1) << c.name;
  }
}

}  // namespace
}  // namespace tovmu
