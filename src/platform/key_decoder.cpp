#include "platform/key_decoder.h"

#include <optional>

#include "platform/cp437.h"

namespace tovmu {
namespace {

constexpr char32_t kEscape = 27;
constexpr char32_t kDelete = 127;

// Control sequences (ECMA-48): after "Esc [" parameter bytes 0x30-0x3F, then intermediate
// bytes 0x20-0x2F, then one final byte 0x40-0x7E. Any other byte breaks the sequence off.
constexpr bool IsParameterByte(char32_t c) {
  return c >= 0x30 && c <= 0x3F;
}
constexpr bool IsIntermediateByte(char32_t c) {
  return c >= 0x20 && c <= 0x2F;
}
constexpr bool IsFinalByte(char32_t c) {
  return c >= 0x40 && c <= 0x7E;
}
// Enough of a CSI's parameters to tell the paste markers (200, 201) from longer ones.
constexpr std::size_t kKeptParameters = 8;
// An X10 mouse report: "Esc [ M" and three bytes (button, column, row).
constexpr int kX10MouseBytes = 3;

// Keys whose xterm form the decoder reads itself, for a terminal whose description the key map
// could not teach the form (ncurses then hands the sequence over byte by byte): "Esc [ 1 ; 3"
// and the cursor key's final byte is Alt with that cursor key.
struct CsiKey {
  const char* parameters;
  char32_t final_byte;
  Key key;
};
constexpr CsiKey kCsiKeys[] = {
    {"1;3", U'C', keys::kAltRight},
    {"1;3", U'D', keys::kAltLeft},
};

}  // namespace

std::optional<Key> AltKeyOf(char32_t character) {
  if ((character >= U'a' && character <= U'z') || (character >= U'A' && character <= U'Z')) {
    return Key::Extended(scan::AltLetter(static_cast<char>(character)));
  }
  if (character >= U'0' && character <= U'9') {
    return Key::Extended(scan::AltDigit(static_cast<char>(character)));
  }
  if (character == U'\t') {
    return Key::Extended(scan::kShiftTab);
  }
  return std::nullopt;
}

void KeyDecoder::feed_char(char32_t character, std::vector<Key>& out, Time arrived) {
  if (in_paste_ && arrived - paste_last_ >= kPasteGap) {
    // The end marker was lost: what comes now is typed.
    in_paste_ = false;
    state_ = State::kGround;
  }
  if (in_paste_) {
    paste_last_ = arrived;
  }
  const bool one_burst = arrived - escape_arrived_ < escape_delay_;
  switch (state_) {
    case State::kGround:
      decode_char(character, out, arrived);
      return;
    case State::kEscape:
      state_ = State::kGround;
      if (one_burst) {
        escape_then(character, out, arrived);
        return;
      }
      if (!in_paste_) {
        out.push_back(keys::kEsc);
      }
      decode_char(character, out, arrived);
      return;
    case State::kEscapeO:
      if (!one_burst) {
        release_escape(out);
        decode_char(character, out, arrived);
        return;
      }
      state_ = State::kSs3;
      sequence_byte(character, out, arrived);
      return;
    case State::kCsi:
    case State::kSs3:
    case State::kTrailing:
      if (!one_burst) {
        state_ = State::kGround;  // a sequence broken off: dropped, the byte is read afresh
        decode_char(character, out, arrived);
        return;
      }
      sequence_byte(character, out, arrived);
      return;
  }
}

// The byte right behind an Esc, within the Esc delay.
void KeyDecoder::escape_then(char32_t character, std::vector<Key>& out, Time arrived) {
  if (character == U'[' || character == U'O') {
    state_ = character == U'[' ? State::kCsi : State::kEscapeO;
    escape_arrived_ = arrived;
    parameters_.clear();
    intermediates_ = false;
    return;
  }
  if (in_paste_) {
    decode_char(character, out, arrived);  // a paste has no Esc and no Alt keys
    return;
  }
  if (std::optional<Key> alt = AltKeyOf(character)) {
    // Esc then Tab is the Linux console's back-tab sequence, not an Alt key.
    bool alt_key = character != U'\t';
    out.push_back(alt_key ? Key::AltFromBurst(*alt, static_cast<std::uint8_t>(character)) : *alt);
    return;
  }
  out.push_back(keys::kEsc);
  decode_char(character, out, arrived);
}

void KeyDecoder::sequence_byte(char32_t character, std::vector<Key>& out, Time arrived) {
  escape_arrived_ = arrived;
  if (state_ == State::kTrailing) {
    // A mouse report's coordinates may be any byte at all.
    if (--trailing_left_ == 0) {
      state_ = State::kGround;
    }
    return;
  }
  if (IsParameterByte(character) && !intermediates_) {
    if (parameters_.size() < kKeptParameters) {
      parameters_ += static_cast<char>(character);
    }
    return;
  }
  if (IsIntermediateByte(character)) {
    intermediates_ = true;
    return;
  }
  if (IsFinalByte(character)) {
    sequence_complete(character, out);
    return;
  }
  // A byte no sequence holds (a control code, a parameter after an intermediate, text) breaks
  // the sequence off and is read on its own.
  state_ = State::kGround;
  decode_char(character, out, arrived);
}

void KeyDecoder::sequence_complete(char32_t final_byte, std::vector<Key>& out) {
  const bool csi = state_ == State::kCsi;
  state_ = State::kGround;
  if (!csi) {
    return;  // an SS3 key the key map did not name
  }
  if (final_byte == U'~' && parameters_ == "200" && !intermediates_) {
    if (!in_paste_) {
      in_paste_ = true;
      paste_after_cr_ = false;
      paste_number_ = paste_number_ == 255 ? 1 : paste_number_ + 1;
      paste_last_ = escape_arrived_;
    }
    return;
  }
  if (final_byte == U'~' && parameters_ == "201" && !intermediates_) {
    in_paste_ = false;
    return;
  }
  if (!intermediates_ && !in_paste_) {
    for (const CsiKey& row : kCsiKeys) {
      if (row.final_byte == final_byte && parameters_ == row.parameters) {
        out.push_back(row.key);
        return;
      }
    }
  }
  if (parameters_.empty() && !intermediates_ && (final_byte == U'M' || final_byte == U'[')) {
    // "Esc [ M" is an X10 mouse report's start; "Esc [ [" a Linux console F-key's.
    state_ = State::kTrailing;
    trailing_left_ = final_byte == U'M' ? kX10MouseBytes : 1;
  }
}

void KeyDecoder::feed_key(Key key, std::vector<Key>& out, Time arrived) {
  if (in_paste_ && arrived - paste_last_ >= kPasteGap) {
    in_paste_ = false;
  }
  if (state_ == State::kEscape || state_ == State::kEscapeO) {
    release_escape(out);
  }
  state_ = State::kGround;  // a sequence begun is broken off by a key the map knew
  if (in_paste_) {
    paste_last_ = arrived;
    return;  // a named key inside a paste is a sequence of its text: dropped
  }
  out.push_back(key);
}

std::optional<KeyDecoder::Time> KeyDecoder::held_escape() const {
  if (state_ == State::kGround) {
    return std::nullopt;
  }
  return escape_arrived_;
}

void KeyDecoder::end_of_input(std::vector<Key>& out) {
  if (state_ == State::kEscape || state_ == State::kEscapeO) {
    release_escape(out);
  }
}

// The Esc held, or the Alt-O of an "Esc O" held, goes out as a key (none inside a paste).
void KeyDecoder::release_escape(std::vector<Key>& out) {
  const State held = state_;
  state_ = State::kGround;
  if (in_paste_) {
    if (held == State::kEscapeO) {
      pasted(Key::Char('O'), out);
    }
    return;
  }
  if (held == State::kEscape) {
    out.push_back(keys::kEsc);
  } else if (held == State::kEscapeO) {
    out.push_back(Key::AltFromBurst(*AltKeyOf(U'O'), 'O'));
  }
}

void KeyDecoder::pasted(Key key, std::vector<Key>& out) {
  out.push_back(Key::Pasted(key, paste_number_));
}

// A paste is text: its characters, Tab, and Enter for each line end; no other control code.
void KeyDecoder::paste_char(char32_t character, std::vector<Key>& out) {
  const bool after_cr = paste_after_cr_;
  paste_after_cr_ = character == U'\r';
  if (character == U'\r' || (character == U'\n' && !after_cr)) {
    pasted(keys::kEnter, out);
    return;
  }
  if (character == U'\t') {
    pasted(keys::kTab, out);
    return;
  }
  if (character < 0x20 || character == kDelete) {
    return;
  }
  std::optional<std::uint8_t> code = Cp437FromUnicode(character);
  if (code && *code >= 0x20 && *code != kDelete) {
    pasted(Key::Char(*code), out);
  }
}

void KeyDecoder::decode_char(char32_t character, std::vector<Key>& out, Time arrived) {
  if (character == kEscape) {
    state_ = State::kEscape;
    escape_arrived_ = arrived;
    return;
  }
  if (in_paste_) {
    paste_char(character, out);
    return;
  }
  if (character == 0) {
    out.push_back(Key::Extended(scan::kCtrlAt));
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
