// A key as the PC keyboard BIOS delivers it: a character code, or 0 and a scan code for the
// function, cursor, Alt and similar keys. The scan codes the program uses are named here.
// A terminal sends Alt with a character as Esc followed by that character, so an Alt key from
// a terminal keeps the character it came with: the keyboard gives such a key back as Esc and
// the character to every reader that has no use for that Alt key (keyboard.h). A key of a
// bracketed paste carries the number of its paste, so that a reader can take the paste as text
// and as one piece, or leave it (keyboard.h).
#pragma once

#include <cstdint>

namespace tovmu {

struct Key {
  std::uint8_t code = 0;  // character code; 0 for an extended key
  std::uint8_t scan = 0;  // scan code of an extended key
  // For an Alt key made of an Esc and a character that arrived in one burst: that character's
  // code, since the burst may as well have been Esc typed just before it. 0 for any other key.
  std::uint8_t burst_character = 0;
  // For a key of a bracketed paste: the paste's number (1-255, then 1 again), the same for all
  // its keys. 0 for a typed key.
  std::uint8_t paste = 0;

  constexpr bool extended() const { return code == 0; }
  constexpr bool from_burst() const { return burst_character != 0; }
  constexpr bool pasted() const { return paste != 0; }
  // The same key as the BIOS sees it; how it arrived is not part of it.
  constexpr bool operator==(const Key& other) const {
    return code == other.code && scan == other.scan;
  }

  static constexpr Key Char(std::uint8_t c) { return Key{c, 0, 0, 0}; }
  static constexpr Key Extended(std::uint8_t s) { return Key{0, s, 0, 0}; }
  // The Alt key `alt` that arrived as Esc and `character` in one burst.
  static constexpr Key AltFromBurst(Key alt, std::uint8_t character) {
    return Key{alt.code, alt.scan, character, 0};
  }
  // The key `key` as a key of paste number `paste`.
  static constexpr Key Pasted(Key key, std::uint8_t paste) {
    return Key{key.code, key.scan, 0, paste};
  }
};

namespace scan {
constexpr std::uint8_t kShiftTab = 15;
constexpr std::uint8_t kAltR = 19;
constexpr std::uint8_t kAltH = 35;
constexpr std::uint8_t kF1 = 59;
constexpr std::uint8_t kF3 = 61;
constexpr std::uint8_t kHome = 71;
constexpr std::uint8_t kUp = 72;
constexpr std::uint8_t kPgUp = 73;
constexpr std::uint8_t kLeft = 75;
constexpr std::uint8_t kRight = 77;
constexpr std::uint8_t kEnd = 79;
constexpr std::uint8_t kDown = 80;
constexpr std::uint8_t kPgDn = 81;
constexpr std::uint8_t kIns = 82;
constexpr std::uint8_t kDel = 83;
constexpr std::uint8_t kShiftF3 = 86;
constexpr std::uint8_t kCtrlLeft = 115;
constexpr std::uint8_t kCtrlRight = 116;
constexpr std::uint8_t kCtrlEnd = 117;
constexpr std::uint8_t kCtrlPgDn = 118;
constexpr std::uint8_t kCtrlHome = 119;
constexpr std::uint8_t kCtrlPgUp = 132;
}  // namespace scan

namespace keys {
constexpr Key kEnter = Key::Char(13);
constexpr Key kBackspace = Key::Char(8);
constexpr Key kTab = Key::Char(9);
constexpr Key kEsc = Key::Char(27);
constexpr Key kF1 = Key::Extended(scan::kF1);
constexpr Key kUp = Key::Extended(scan::kUp);
constexpr Key kDown = Key::Extended(scan::kDown);
constexpr Key kLeft = Key::Extended(scan::kLeft);
constexpr Key kRight = Key::Extended(scan::kRight);
constexpr Key kHome = Key::Extended(scan::kHome);
constexpr Key kEnd = Key::Extended(scan::kEnd);
constexpr Key kPgUp = Key::Extended(scan::kPgUp);
constexpr Key kPgDn = Key::Extended(scan::kPgDn);
constexpr Key kIns = Key::Extended(scan::kIns);
constexpr Key kDel = Key::Extended(scan::kDel);
}  // namespace keys

}  // namespace tovmu
