#include "platform/colour_map.h"

namespace tovmu {
namespace {

constexpr int kSixteenPairs = 1 + 16 * 8;  // pair 0 unused, then 1 + foreground + 16 * background
constexpr int kEightPairs = 8 * 8;

// On 8-colour terminals pair 0 is the terminal's own default, which the display declares to
// be light grey on black (assume_default_colors), the PC's start-up colours. The pair that
// arithmetic would give to light grey on black takes black on black, pair 0's place.
constexpr int kDefaultPairIndex = 7;  // curses white (7) on black (0)

int EightColourPair(int curses_foreground, int curses_background) {
  int index = curses_foreground + 8 * curses_background;
  if (index == kDefaultPairIndex) {
    return 0;
  }
  if (index == 0) {
    return kDefaultPairIndex;
  }
  return index;
}

}  // namespace

int PairCount(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::kSixteen:
      return kSixteenPairs;
    case ColourDepth::kEight:
      return kEightPairs;
    case ColourDepth::kMonochrome:
      return 0;
  }
  return 0;
}

PairColours ColoursOfPair(ColourDepth depth, int pair) {
  if (depth == ColourDepth::kSixteen) {
    int index = pair - 1;
    int foreground = index % 16;
    int background = index / 16;
    return {CursesColourOf(foreground & 7) + (foreground & 8), CursesColourOf(background)};
  }
  int index = pair == 0 ? kDefaultPairIndex : pair == kDefaultPairIndex ? 0 : pair;
  return {index % 8, index / 8};
}

TerminalStyle StyleOf(std::uint8_t attribute, ColourDepth depth) {
  int foreground = attribute & 15;
  int background = (attribute >> 4) & 7;
  bool bright = foreground >= 8;
  TerminalStyle style;
  style.blink = (attribute & 128) != 0;
  switch (depth) {
    case ColourDepth::kSixteen:
      style.pair = 1 + foreground + 16 * background;
      break;
    case ColourDepth::kEight:
      style.pair = EightColourPair(CursesColourOf(foreground & 7), CursesColourOf(background));
      style.bold = bright;
      break;
    case ColourDepth::kMonochrome:
      // A coloured background marks something set apart from the plain screen (work region,
      // title, input field); reverse video keeps it apart without colour.
      style.reverse = background != 0;
      style.bold = bright;
      break;
  }
  return style;
}

}  // namespace tovmu
