#include "platform/key_decoder.h"

#include <optional>

#include "platform/cp437.h"

namespace tovmu {
namespace {

constexpr char32_t kEscape = 27;
constexpr char32_t kDelete = 127;

// Alt scan codes of the letters, in alphabetical order: the PC numbers keys by their place on
// the keyboard (Q W E R T Y U I O P = 16-25, A S D F G H J K L = 30-38, Z X C V B N M = 44-50).
constexpr std::uint8_t kAltLetterScan[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A B C D E F G H I J K L M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N O P Q R S T U V W X Y Z
};
// Alt-1 .. Alt-9 are 120-128, Alt-0 129.
constexpr std::uint8_t kAltOneScan = 120;
constexpr std::uint8_t kAltZeroScan = 129;
// Ctrl-@ (the NUL character) is an extended key on the PC.
constexpr std::uint8_t kCtrlAtScan = 3;

}  // namespace

std::optional<Key> AltKeyOf(char32_t character) {
  if (character >= U'a' && character <= U'z') {
    return Key::Extended(kAltLetterScan[character - U'a']);
  }
  if (character >= U'A' && character <= U'Z') {
    return Key::Extended(kAltLetterScan[character - U'A']);
  }
  if (character >= U'1' && character <= U'9') {
    return Key::Extended(static_cast<std::uint8_t>(kAltOneScan + (character - U'1')));
  }
  if (character == U'0') {
    return Key::Extended(kAltZeroScan);
  }
  if (character == U'\t') {
    return Key::Extended(scan::kShiftTab);
  }
  return std::nullopt;
}

void KeyDecoder::feed_char(char32_t character, std::vector<Key>& out, Time arrived) {
  if (escape_held_) {
    escape_held_ = false;
    bool one_burst = arrived - escape_arrived_ < escape_delay_;
    if (std::optional<Key> alt = AltKeyOf(character); alt && one_burst) {
      // Esc then Tab is the Linux console's back-tab sequence, not an Alt key.
      bool alt_key = character != U'\t';
      out.push_back(alt_key ? Key::AltFromBurst(*alt, static_cast<std::uint8_t>(character)) : *alt);
      return;
    }
    out.push_back(keys::kEsc);
  }
  decode_char(character, out, arrived);
}

void KeyDecoder::feed_key(Key key, std::vector<Key>& out, Time) {
  release_escape(out);
  out.push_back(key);
}

std::optional<KeyDecoder::Time> KeyDecoder::held_escape() const {
  if (!escape_held_) {
    return std::nullopt;
  }
  return escape_arrived_;
}

void KeyDecoder::end_of_input(std::vector<Key>& out) {
  release_escape(out);
}

void KeyDecoder::release_escape(std::vector<Key>& out) {
  if (escape_held_) {
    escape_held_ = false;
    out.push_back(keys::kEsc);
  }
}

void KeyDecoder::decode_char(char32_t character, std::vector<Key>& out, Time arrived) {
  if (character == kEscape) {
    escape_held_ = true;
    escape_arrived_ = arrived;
    return;
  }
  if (character == 0) {
    out.push_back(Key::Extended(kCtrlAtScan));
    return;
  }
  // Terminals send DEL or ^H for Backspace; the PC has one code for it.
  if (character == kDelete) {
    out.push_back(keys::kBackspace);
    return;
  }
  if (character < 0x20) {
    out.push_back(Key::Char(static_cast<std::uint8_t>(character)));
    return;
  }
  // A typed glyph of a control code (☺, ←, ⌂ …) would arrive as that control key (← as Esc),
  // so typed text yields only the printable codes.
  std::optional<std::uint8_t> code = Cp437FromUnicode(character);
  if (code && *code >= 0x20 && *code != kDelete) {
    out.push_back(Key::Char(*code));
  }
}

}  // namespace tovmu
