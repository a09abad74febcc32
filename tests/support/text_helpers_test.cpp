/*
 * Checks leading blanks, text length and signed maximum and minimum against small tables.
 */
#include "support/text_helpers.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tovmu {
namespace {

using namespace std::string_view_literals;

TEST(TextHelpersTest, LeadingBlanksAndLength) {
  struct Case {
    std::string_view text;
    int leading_blanks;
  };
  // The sv suffix keeps embedded NULs, and NUL counts as a blank like the space: "\0 \0x" has
  // three before the x. A tab does not.
  constexpr Case kCases[] = {
      {""sv, 0},       {"Hello"sv, 0}, {"   ab"sv, 3}, {"ab"sv, 0},
      {"\0 \0x"sv, 3}, {"\xE1"sv, 0},  {"    "sv, 4},  {"\t a"sv, 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(LeadingBlanks(c.text), c.leading_blanks) << c.text;
    EXPECT_EQ(TextLength(c.text), static_cast<int>(c.text.size())) << c.text;
  }
}

TEST(TextHelpersTest, MaxOfAndMinOfAreSigned) {
  struct Case {
    int a, b, max, min;
  };
  constexpr Case kCases[] = {
      {1, 2, 2, 1}, {-1, 1, 1, -1}, {-32768, 32767, 32767, -32768}, {5, 5, 5, 5}};
  // Both argument orders are tried.
  for (const Case& c : kCases) {
    EXPECT_EQ(MaxOf(c.a, c.b), c.max);
    EXPECT_EQ(MaxOf(c.b, c.a), c.max);
    EXPECT_EQ(MinOf(c.a, c.b), c.min);
    EXPECT_EQ(MinOf(c.b, c.a), c.min);
  }
}

}  // namespace
}  // namespace tovmu
