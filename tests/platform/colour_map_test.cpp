/*
 * Checks how a DOS attribute byte becomes a terminal style at three colour depths. For sixteen and
 * eight colours each of the 256 attributes goes through StyleOf, and the pair it names is turned
 * back into colours by ColoursOfPair and compared with ExpectedColours. That helper relies on
 * CursesColourOf, which a literal table pins first. Monochrome is checked on chosen attributes
 * only.
 */
#include "platform/colour_map.h"

#include <gtest/gtest.h>

#include <set>

namespace tovmu {
namespace {

// curses numbers colours red = 1, green = 2, blue = 4; DOS blue = 1, green = 2, red = 4.
TEST(ColourMap, DosColoursInCursesOrder) {
  // Each entry is its index with bits 0 and 2 swapped: DOS 3 (blue 1 + green 2) becomes 6 (blue 4
  // + green 2).
  constexpr int kCursesOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int dos = 0; dos < 8; ++dos) {
    EXPECT_EQ(CursesColourOf(dos), kCursesOf[dos]) << "DOS colour " << dos;
  }
}

struct Expected {
  int foreground;  // curses
  int background;
};

// Bit 7 is masked out because it means blink, not colour. Attribute 0x1E has foreground 14 and
// background 1: with sixteen colours that gives 3 + 8 = 11 on 4, with eight it gives 3 on 4 and
// the brightness is left to bold.
Expected ExpectedColours(int attribute, bool sixteen) {
  int foreground = attribute & 15;
  int background = (attribute >> 4) & 7;
  int bright = sixteen ? (foreground & 8) : 0;
  return {CursesColourOf(foreground & 7) + bright, CursesColourOf(background)};
}

TEST(ColourMap, SixteenColoursGiveEveryPairItsOwnNumber) {
  std::set<int> pairs;
  for (int attribute = 0; attribute < 256; ++attribute) {
    TerminalStyle style = StyleOf(static_cast<std::uint8_t>(attribute), ColourDepth::kSixteen);
    // Pair 0 must not turn up here, while the eight-colour test allows it.
    ASSERT_GE(style.pair, 1);
    ASSERT_LT(style.pair, PairCount(ColourDepth::kSixteen));
    PairColours colours = ColoursOfPair(ColourDepth::kSixteen, style.pair);
    Expected expected = ExpectedColours(attribute, true);
    EXPECT_EQ(colours.foreground, expected.foreground) << "attribute " << attribute;
    EXPECT_EQ(colours.background, expected.background) << "attribute " << attribute;
    EXPECT_FALSE(style.bold);
    EXPECT_EQ(style.blink, attribute >= 128);
    pairs.insert(style.pair);
  }
  // Blink does not change the pair, so 256 attributes share 16 foregrounds x 8 backgrounds = 128
  // pairs.
  EXPECT_EQ(pairs.size(), 128u);
}

TEST(ColourMap, EightColoursUseBoldForBrightAndPairZeroForLightGreyOnBlack) {
  for (int attribute = 0; attribute < 256; ++attribute) {
    TerminalStyle style = StyleOf(static_cast<std::uint8_t>(attribute), ColourDepth::kEight);
    ASSERT_GE(style.pair, 0);
    ASSERT_LT(style.pair, PairCount(ColourDepth::kEight));
    PairColours colours = ColoursOfPair(ColourDepth::kEight, style.pair);
    Expected expected = ExpectedColours(attribute, false);
    EXPECT_EQ(colours.foreground, expected.foreground) << "attribute " << attribute;
    EXPECT_EQ(colours.background, expected.background) << "attribute " << attribute;
    EXPECT_EQ(style.bold, (attribute & 8) != 0);
    EXPECT_EQ(style.blink, attribute >= 128);
  }
  EXPECT_EQ(StyleOf(0x07, ColourDepth::kEight).pair, 0);
  EXPECT_NE(StyleOf(0x00, ColourDepth::kEight).pair, 0);
}

TEST(ColourMap, MonochromeKeepsColouredAreasApart) {
  struct Case {
    std::uint8_t attribute;
    TerminalStyle style;
  };
  // The style's values are pair, bold, blink and, last, reverse, which is set where the background
  // is not black.
  const Case kCases[] = {
      {0x07, {0, false, false, false}},  // light grey on black: plain
      {0x0F, {0, true, false, false}},   // white on black: bold
      {0x1B, {0, true, false, true}},    // light cyan on blue, the work region
      {0x4E, {0, true, false, true}},    // yellow on red, the title
      {0x70, {0, false, false, true}},   // black on light grey
      {0x87, {0, false, true, false}},   // blinking light grey on black
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(StyleOf(c.attribute, ColourDepth::kMonochrome), c.style)
        << "attribute " << int{c.attribute};
  }
}

}  // namespace
}  // namespace tovmu
