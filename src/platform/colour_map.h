// How a DOS attribute byte looks on a terminal: which colour pair, and whether bold, blink or
// reverse video stand in for what the terminal lacks. Pure arithmetic; the terminal display
// registers the pairs with ncurses and applies the result.
#pragma once

#include <cstdint>

namespace tovmu {

// What the terminal can show, in the terms the mapping needs.
enum class ColourDepth {
  kSixteen,     // 16 colours and at least 129 pairs: every DOS colour has its own
  kEight,       // 8 colours, 64 pairs: bright foregrounds by bold, pair 0 fixed
  kMonochrome,  // no colour: reverse video and bold keep the screens readable
};

struct TerminalStyle {
  int pair = 0;  // ncurses colour pair number; 0 on a monochrome terminal
  bool bold = false;
  bool blink = false;
  bool reverse = false;

  bool operator==(const TerminalStyle&) const = default;
};

// The curses colour number of DOS colour 0-7: DOS counts blue, green, red from bit 0, curses
// red, green, blue, so bits 0 and 2 swap.
constexpr int CursesColourOf(int dos_colour) {
  return ((dos_colour & 1) << 2) | (dos_colour & 2) | ((dos_colour & 4) >> 2);
}

// The number of colour pairs a depth uses, pair 0 included.
int PairCount(ColourDepth depth);

// The curses foreground and background of a pair that PairCount counts (pair 0 included).
struct PairColours {
  int foreground;
  int background;
};
PairColours ColoursOfPair(ColourDepth depth, int pair);

// The style of an attribute byte: foreground bits 0-3, background bits 4-6, blink bit 7.
TerminalStyle StyleOf(std::uint8_t attribute, ColourDepth depth);

}  // namespace tovmu
