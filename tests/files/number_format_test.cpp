/*
 * Checks integers turned into text and typed answers turned into integers. One table of answers
 * drives both NumericValue tests, first in the locale the process has, then under one with a
 * decimal comma, so the results must agree case by case.
 */
#include "files/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace tovmu {
namespace {

TEST(FormatIntegerTest, SignOrBlankThenDigitsThenBlank) {
  EXPECT_EQ(FormatInteger(3), " 3 ");
  EXPECT_EQ(FormatInteger(0), " 0 ");
  EXPECT_EQ(FormatInteger(-12), "-12 ");
  EXPECT_EQ(FormatInteger(32767), " 32767 ");
}

struct NumericCase {
  const char* answer;
  int value;
};

// Blanks inside a number are skipped ("1 2" is 12), a second point ends it ("1.2.3" is 1), and
// 99999 is held at 32767.
constexpr NumericCase kNumericCases[] = {
    {"3", 3},   {" 3", 3},    {"3a", 3},    {"", 0},          {"x", 0},    {"-", 0},
    {"-5", -5}, {"+7", 7},    {"1 2", 12},  {" - 4", -4},     {"12", 12},  {"2.5", 2},
    {"3.5", 4}, {"-2.5", -2}, {"0.5", 0},   {"1.5", 2},       {"2.51", 3}, {".", 0},
    {".7", 1},  {"a1", 0},    {"1.2.3", 1}, {"99999", 32767}, {"--1", 0},
};

TEST(NumericValueTest, LeadingNumberRoundedHalfToEven) {
  for (const NumericCase& c : kNumericCases) {
    EXPECT_EQ(NumericValue(c.answer), c.value) << "answer \"" << c.answer << "\"";
  }
}

// The terminal display takes the user's locale, and in much of Europe that writes decimals
// with a comma; the answers' decimal point is the console's, not the locale's.
TEST(NumericValueTest, DecimalPointDoesNotDependOnTheLocale) {
  // Copied, since later setlocale calls may overwrite the returned string.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  bool comma_locale = false;
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr &&
        std::localeconv()->decimal_point == std::string(",")) {
      comma_locale = true;
      break;
    }
  }
  if (!comma_locale) {
    std::setlocale(LC_NUMERIC, previous.c_str());
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  // EXPECT lets a failed case run on to the restore below; the locale is process-wide.
  for (const NumericCase& c : kNumericCases) {
    EXPECT_EQ(NumericValue(c.answer), c.value) << "answer \"" << c.answer << "\"";
  }
  std::setlocale(LC_NUMERIC, previous.c_str());
}

}  // namespace
}  // namespace tovmu
