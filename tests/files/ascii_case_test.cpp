// The one letter-case rule: only A-Z and a-z change or match, every other byte (the code page
// 437 letters above 127 above all) stays and matches only itself.
#include "files/ascii_case.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tovmu {
namespace {

using namespace std::string_view_literals;

TEST(AsciiCaseTest, OnlyTheAsciiLettersChange) {
  struct Case {
    std::string_view text, lowered, uppered;
  };
  // '@' and '[' stand next to A and Z, '`' and '{' next to a and z; 0x8E and 0x84 are the
  // code page's upper and lower A with diaeresis, which stay as they are.
  const Case kCases[] = {
      {"PROD.dat"sv, "prod.dat"sv, "PROD.DAT"sv},
      {"@AZ[`az{"sv, "@az[`az{"sv, "@AZ[`AZ{"sv},
      {"\x8E\x84 1\\x"sv, "\x8E\x84 1\\x"sv, "\x8E\x84 1\\X"sv},
      {""sv, ""sv, ""sv},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(AsciiLowered(c.text), c.lowered) << c.text;
    EXPECT_EQ(AsciiUppered(c.text), c.uppered) << c.text;
  }
}

TEST(AsciiCaseTest, EqualAndStartsWithIgnoringCase) {
  struct Case {
    std::string_view a, b;
    bool same, a_starts_with_b;
  };
  const Case kCases[] = {
      {"Prod.DAT"sv, "PROD.dat"sv, true, true},
      {"PROD.dat"sv, "prod"sv, false, true},
      {"prod"sv, "PROD.dat"sv, false, false},
      {"\x8E"sv, "\x84"sv, false, false},  // not ASCII letters: no case between them
      {"@"sv, "`"sv, false, false},        // 32 apart, but no letters
      {"["sv, "{"sv, false, false},
      {""sv, ""sv, true, true},
      {"x"sv, ""sv, false, true},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(SameIgnoringAsciiCase(c.a, c.b), c.same) << c.a << " / " << c.b;
    EXPECT_EQ(SameIgnoringAsciiCase(c.b, c.a), c.same) << c.b << " / " << c.a;
    EXPECT_EQ(StartsWithIgnoringAsciiCase(c.a, c.b), c.a_starts_with_b) << c.a << " / " << c.b;
  }
}

}  // namespace
}  // namespace tovmu
