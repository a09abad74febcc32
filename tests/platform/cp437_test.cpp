/*
 * Checks the mapping between code page 437 bytes and Unicode in both directions. GlyphOf gives a
 * glyph for each byte and Cp437FromUnicode goes back, also accepting some look-alikes and
 * returning nothing for characters the code page lacks.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <string>

namespace tovmu {
namespace {

TEST(Cp437, EveryCodeComesBackFromItsGlyph) {
  // Starts at 1 because code 0 shares its glyph with the blank and so cannot come back as itself.
  for (int code = 1; code < 256; ++code) {
    std::optional<std::uint8_t> back = Cp437FromUnicode(GlyphOf(static_cast<std::uint8_t>(code)));
    ASSERT_TRUE(back.has_value()) << "code " << code;
    EXPECT_EQ(*back, code) << "code " << code;
  }
}

TEST(Cp437, NulShowsAsABlankThatTypesAsTheBlank) {
  EXPECT_EQ(GlyphOf(0), U' ');
  EXPECT_EQ(Cp437FromUnicode(U' '), 32);
}

TEST(Cp437, GlyphsOfTheCodesScreensUse) {
  struct Case {
    std::uint8_t code;
    char32_t glyph;
  };
  constexpr Case kCases[] = {
      {'A', U'A'},       {'~', U'~'},       {0x01, U'\u263A'}, {0x03, U'\u2665'}, {0x0F, U'\u263C'},
      {0x10, U'\u25BA'}, {0x1B, U'\u2190'}, {0x1F, U'\u25BC'}, {0x7F, U'\u2302'}, {0x82, U'\u00E9'},
      {0x9E, U'\u20A7'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xC9, U'\u2554'}, {0xBC, U'\u255D'},
      {0xDB, U'\u2588'}, {0xE1, U'\u00DF'}, {0xE6, U'\u00B5'}, {0xEA, U'\u03A9'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(GlyphOf(c.code), c.glyph) << "code " << int{c.code};
  }
}

TEST(Cp437, LookAlikesAndCharactersWithoutAForm) {
  struct Case {
    char32_t typed;
    std::optional<std::uint8_t> code;
  };
  // Two Unicode characters may lead to one code, but GlyphOf returns just one of them: 0xE1 shows
  // as U+00DF, yet U+03B2 is accepted for it too.
  const Case kCases[] = {
      {U'\u03B2', 0xE1},          // β
      {U'\u00DF', 0xE1},          // ß
      {U'\u2126', 0xEA},          // ohm sign
      {U'\u03A9', 0xEA},          // Ω
      {U'\u03BC', 0xE6},          // μ
      {U'\u00B5', 0xE6},          // micro sign
      {U'\u00E9', 0x82},          // é
      {U'\u20AC', std::nullopt},  // €
      {U'\u4E2D', std::nullopt},  // a CJK ideograph
      {U'\U0001F600', std::nullopt},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Cp437FromUnicode(c.typed), c.code) << "U+" << std::hex << int(c.typed);
  }
}

// A glyph two columns wide (or none) would shift the rest of its row on the terminal.
TEST(Cp437, EveryGlyphTakesOneColumn) {
  // Copied into a string because a later setlocale call may overwrite the text behind the returned
  // pointer.
  std::string previous = std::setlocale(LC_CTYPE, nullptr);
  // wcwidth depends on LC_CTYPE, so a UTF-8 locale has to be in force before the loop. If the call
  // fails the locale is unchanged, so leaving the test here needs no restoring.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(GlyphOf(static_cast<std::uint8_t>(code)))), 1)
        << "code " << code;
  }
  std::setlocale(LC_CTYPE, previous.c_str());
}

}  // namespace
}  // namespace tovmu
