// A key as the PC keyboard BIOS delivers it: a character code, or 0 and a scan code for the
// function, cursor, Alt and similar keys. The scan codes and the keys the program uses are
// named here, and nowhere else.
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
constexpr std::uint8_t kCtrlAt = 3;  // Ctrl-@, the NUL character, is an extended key on the PC
constexpr std::uint8_t kShiftTab = 15;
// Alt scan codes of the letters, in alphabetical order: the PC numbers keys by their place on
// the keyboard (Q W E R T Y U I O P = 16-25, A S D F G H J K L = 30-38, Z X C V B N M = 44-50).
constexpr std::uint8_t kAltLetters[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A B C D E F G H I J K L M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N O P Q R S T U V W X Y Z
};
// Alt-1 .. Alt-9 are 120-128, Alt-0 129.
constexpr std::uint8_t kAltOne = 120;
constexpr std::uint8_t kAltZero = 129;
// F1-F10 are 59-68; F11 and F12 came later and stand apart.
constexpr std::uint8_t kF1 = 59;
constexpr std::uint8_t kF11 = 133;
constexpr std::uint8_t kF12 = 134;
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
// Alt with the grey cursor keys: the enhanced keyboard's codes.
constexpr std::uint8_t kAltLeft = 155;
constexpr std::uint8_t kAltRight = 157;

// The scan code of Alt with a letter, 'a'-'z' or 'A'-'Z'.
constexpr std::uint8_t AltLetter(char letter) {
  return kAltLetters[(letter >= 'a' ? letter - 'a' : letter - 'A')];
}
// The scan code of Alt with a digit, '0'-'9'.
constexpr std::uint8_t AltDigit(char digit) {
  return digit == '0' ? kAltZero : static_cast<std::uint8_t>(kAltOne + (digit - '1'));
}
// The scan code of function key F1-F12.
constexpr std::uint8_t FunctionKey(int number) {
  return number <= 10 ? static_cast<std::uint8_t>(kF1 + number - 1)
                      : static_cast<std::uint8_t>(kF11 + number - 11);
}
// Whether the scan code is that of Alt with a letter or a digit.
constexpr bool IsAltKey(std::uint8_t code) {
  for (std::uint8_t letter : kAltLetters) {
    if (code == letter) {
      return true;
    }
  }
  return code >= kAltOne && code <= kAltZero;
}

constexpr std::uint8_t kAltH = AltLetter('h');
constexpr std::uint8_t kAltR = AltLetter('r');
constexpr std::uint8_t kF2 = FunctionKey(2);
constexpr std::uint8_t kF3 = FunctionKey(3);
constexpr std::uint8_t kF4 = FunctionKey(4);
}  // namespace scan

// The first character code that is text; the codes below it are control keys.
constexpr std::uint8_t kFirstTextCode = 32;

namespace keys {
// The code of Ctrl with a letter: the letter's place in the alphabet (Ctrl-A is 1).
constexpr Key Ctrl(char letter) {
  return Key::Char(static_cast<std::uint8_t>(letter - 'A' + 1));
}

constexpr Key kEnter = Key::Char(13);
constexpr Key kBackspace = Key::Char(8);
constexpr Key kTab = Key::Char(9);
constexpr Key kEsc = Key::Char(27);
constexpr Key kCtrlD = Ctrl('D');
constexpr Key kCtrlF = Ctrl('F');
constexpr Key kCtrlG = Ctrl('G');
constexpr Key kCtrlK = Ctrl('K');
constexpr Key kCtrlN = Ctrl('N');
constexpr Key kCtrlP = Ctrl('P');
constexpr Key kCtrlR = Ctrl('R');
constexpr Key kCtrlT = Ctrl('T');
constexpr Key kCtrlU = Ctrl('U');
constexpr Key kCtrlY = Ctrl('Y');
constexpr Key kCtrlZ = Ctrl('Z');
constexpr Key kF1 = Key::Extended(scan::kF1);
constexpr Key kF2 = Key::Extended(scan::kF2);
constexpr Key kF3 = Key::Extended(scan::kF3);
constexpr Key kF4 = Key::Extended(scan::kF4);
constexpr Key kShiftF3 = Key::Extended(scan::kShiftF3);
constexpr Key kShiftTab = Key::Extended(scan::kShiftTab);
constexpr Key kAltH = Key::Extended(scan::kAltH);
constexpr Key kAltR = Key::Extended(scan::kAltR);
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
constexpr Key kCtrlLeft = Key::Extended(scan::kCtrlLeft);
constexpr Key kCtrlRight = Key::Extended(scan::kCtrlRight);
constexpr Key kCtrlHome = Key::Extended(scan::kCtrlHome);
constexpr Key kCtrlEnd = Key::Extended(scan::kCtrlEnd);
constexpr Key kCtrlPgUp = Key::Extended(scan::kCtrlPgUp);
constexpr Key kCtrlPgDn = Key::Extended(scan::kCtrlPgDn);
constexpr Key kAltLeft = Key::Extended(scan::kAltLeft);
constexpr Key kAltRight = Key::Extended(scan::kAltRight);
}  // namespace keys

}  // namespace tovmu
