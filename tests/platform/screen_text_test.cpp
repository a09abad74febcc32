/*
 * Checks how a text screen is turned into UTF-8 lines, with blank rows at the top and bottom and
 * trailing blanks dropped.
 */
#include "platform/screen_text.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tovmu {
namespace {

// Rows and columns count from 1, and the text must fit in its row, as nothing here wraps.
void Put(TextScreen& screen, int row, int column, std::string_view bytes) {
  for (char c : bytes) {
    screen.set(row, column++, MakeCell(static_cast<std::uint8_t>(c), MakeAttribute(7, 0)));
  }
}

TEST(ScreenText, KeepsTheShownRowsWithoutTrailingBlanks) {
  TextScreen screen;
  Put(screen, 12, 10, "You MUST include");
  Put(screen, 14, 10, "`tovmu.exe'.");
  // The length is given because a view made from the literal alone would stop at the NUL.
  Put(screen, 14, 40,
      std::string_view("\xFF\0 ", 3));  // no-break space and NUL show nothing either
  // Row 13 lies between shown rows and stays as an empty line, and column 10 leaves nine leading
  // spaces.
  EXPECT_EQ(ScreenLines(screen),
            (std::vector<std::string>{"         You MUST include", "", "         `tovmu.exe'."}));
}

TEST(ScreenText, GlyphsComeOutAsUtf8) {
  TextScreen screen;
  Put(screen, 1, 1, "v4.02\xE1 \xC9\xCD\xBB \x01");
  EXPECT_EQ(ScreenLines(screen), (std::vector<std::string>{"v4.02ß ╔═╗ ☺"}));
}

TEST(ScreenText, ABlankScreenHasNoLines) {
  TextScreen screen;
  EXPECT_TRUE(ScreenLines(screen).empty());
  screen.set(25, 80, MakeCell('x', MakeAttribute(7, 0)));
  EXPECT_EQ(ScreenLines(screen), (std::vector<std::string>{std::string(79, ' ') + "x"}));
}

}  // namespace
}  // namespace tovmu
