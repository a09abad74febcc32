// The painter's controls as terminfo gives them: the delays a description asks for are dropped,
// since the painter writes the bytes itself and a pseudo-terminal needs no padding.
#include "platform/terminal_controls.h"

#include <gtest/gtest.h>

namespace tovmu {
namespace {

TEST(TerminalControlsTest, PaddingIsDroppedAndTheRestKept) {
  struct Case {
    const char* control;
    const char* sent;
  };
  const Case kCases[] = {
      {"\033[%i%p1%d;%p2%dH$<5>", "\033[%i%p1%d;%p2%dH"},  // vt100's cup
      {"\033[H\033[J$<50>", "\033[H\033[J"},
      {"$<2*/>\033[K", "\033[K"},              // proportional and mandatory delays too
      {"\033[1;24r$<5>x$<3>", "\033[1;24rx"},  // more than one
      {"\033[m", "\033[m"},                    // nothing to drop
      {"price $< 5", "price $< 5"},            // no closing '>': not a delay
      {"", ""},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(WithoutPadding(c.control), c.sent) << c.control;
  }
}

}  // namespace
}  // namespace tovmu
