// Feeds arbitrary input events to the key decoder and holds every key it gives to a small model
// of the rules: an Esc and a letter, digit or Tab that arrive within the Esc delay are one Alt
// key (Tab: Shift-Tab), marked with the character when it is a letter or digit; an Esc followed
// later, by anything else, by a named key or by the end of input is Esc. "Esc [" and "Esc O"
// in time begin a control sequence, read to its final byte (and a mouse report's or a Linux
// F-key's bytes behind it) as no key at all but for xterm's Alt-Right and Alt-Left ("1;3" and C
// or D), dropped when a late byte or one no sequence holds breaks it off; "Esc O" alone is Alt-O.
// The sequences 200~ and 201~ open and close a paste, whose characters, Tab and line ends (Enter)
// are keys of its number and nothing else, and which ends when its bytes stop for the paste gap.
// Outside one, NUL is Ctrl-@, DEL Backspace, other control codes are themselves, and a typed
// character is its code-page-437 code when that is printable, else nothing. The first byte is the
// Esc delay in milliseconds; then each event is three bytes: the low two bits of the first say what
// (a character twice as often as a named key or the end of input), its other six how long after the
// event before it this one arrived (0: in the same burst); the next two are the character (one
// byte, or with the high bit of the second a code point up to U+7FFF) or the key's scan code.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/key.h"
#include "platform/key_decoder.h"

namespace {

using tovmu::Key;
using Time = tovmu::KeyDecoder::Time;

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "key decoder fuzz: %s\n", what);
    std::abort();
  }
}

bool Same(const Key& a, const Key& b) {
  return a.code == b.code && a.scan == b.scan && a.burst_character == b.burst_character &&
         a.paste == b.paste;
}

// The PC's scan codes as the keyboard's rows give them.
std::optional<std::uint8_t> AltScanOf(char32_t c) {
  constexpr std::array<std::pair<std::string_view, std::uint8_t>, 3> kRows = {
      {{"qwertyuiop", 16}, {"asdfghjkl", 30}, {"zxcvbnm", 44}}};
  if (c >= U'A' && c <= U'Z') {
    c += U'a' - U'A';
  }
  for (const auto& [row, first] : kRows) {
    for (std::size_t k = 0; k < row.size(); ++k) {
      if (c == static_cast<char32_t>(row[k])) {
        return static_cast<std::uint8_t>(first + k);
      }
    }
  }
  if (c >= U'1' && c <= U'9') {
    return static_cast<std::uint8_t>(120 + (c - U'1'));  // Alt-1 .. Alt-9
  }
  if (c == U'0') {
    return 129;
  }
  return std::nullopt;
}

// The code page 437 code of a typed character: the code whose glyph it is, or one of the
// look-alikes keyboards give instead.
std::optional<std::uint8_t> CodeOf(char32_t c) {
  static const std::array<char32_t, 256> kGlyphs = [] {
    std::array<char32_t, 256> glyphs{};
    for (int code = 0; code < 256; ++code) {
      glyphs[static_cast<std::size_t>(code)] = tovmu::GlyphOf(static_cast<std::uint8_t>(code));
    }
    return glyphs;
  }();
  if (c == U'\u03B2') {
    return 225;  // Greek beta, for the glyph ß
  }
  if (c == U'\u2126') {
    return 234;  // the ohm sign, for the glyph of Greek capital omega
  }
  if (c == U'\u03BC') {
    return 230;  // Greek mu, for the glyph of the micro sign
  }
  for (int code = 1; code < 256; ++code) {
    if (kGlyphs[static_cast<std::size_t>(code)] == c) {
      return static_cast<std::uint8_t>(code);
    }
  }
  return std::nullopt;
}

// The rules, as a reader of the terminal's bytes keeps them: what is held (an Esc, "Esc O", a
// control sequence and its parameters, the bytes behind a mouse report or a Linux F-key) and
// whether a paste is open.
class Model {
 public:
  explicit Model(std::chrono::milliseconds delay) : delay_(delay) {}

  void character(char32_t c, Time at, std::vector<Key>& out) {
    if (pasting_ && at - paste_last_ >= tovmu::KeyDecoder::kPasteGap) {
      pasting_ = false;  // its end was lost: the held bytes go, what comes now is typed
      held_ = Held::kNothing;
    }
    if (pasting_) {
      paste_last_ = at;
    }
    const bool in_time = at - last_ < delay_;
    switch (held_) {
      case Held::kNothing:
        typed(c, at, out);
        break;
      case Held::kEsc:
        held_ = Held::kNothing;
        if (in_time) {
          after_esc(c, at, out);
        } else {
          if (!pasting_) {
            out.push_back(tovmu::keys::kEsc);
          }
          typed(c, at, out);
        }
        break;
      case Held::kEscO:
        if (in_time) {
          held_ = Held::kSs3;
          in_sequence(c, at, out);
        } else {
          release(out);
          typed(c, at, out);
        }
        break;
      default:
        if (in_time) {
          in_sequence(c, at, out);
        } else {
          held_ = Held::kNothing;  // the sequence is dropped; the byte counts on its own
          typed(c, at, out);
        }
        break;
    }
  }

  void key(Key k, Time at, std::vector<Key>& out) {
    if (pasting_ && at - paste_last_ >= tovmu::KeyDecoder::kPasteGap) {
      pasting_ = false;
    }
    end(out);
    held_ = Held::kNothing;
    if (pasting_) {
      paste_last_ = at;  // a named key is a sequence in the paste's text: no key
      return;
    }
    out.push_back(k);
  }

  void end(std::vector<Key>& out) {
    if (held_ == Held::kEsc || held_ == Held::kEscO) {
      release(out);
    }
  }

  std::optional<Time> held() const {
    return held_ == Held::kNothing ? std::nullopt : std::optional<Time>(last_);
  }

 private:
  enum class Held { kNothing, kEsc, kEscO, kCsi, kSs3, kTrailing };

  void typed(char32_t c, Time at, std::vector<Key>& out) {
    if (c == 27) {
      held_ = Held::kEsc;
      last_ = at;
    } else if (pasting_) {
      pasted_text(c, out);
    } else if (c == 0) {
      out.push_back(Key::Extended(3));
    } else if (c == 127) {
      out.push_back(tovmu::keys::kBackspace);
    } else if (c < 0x20) {
      out.push_back(Key::Char(static_cast<std::uint8_t>(c)));
    } else if (std::optional<std::uint8_t> code = CodeOf(c);
               code && *code >= 0x20 && *code != 127) {
      out.push_back(Key::Char(*code));
    }
  }

  void after_esc(char32_t c, Time at, std::vector<Key>& out) {
    if (c == U'[' || c == U'O') {
      held_ = c == U'[' ? Held::kCsi : Held::kEscO;
      last_ = at;
      parameters_.clear();
      intermediate_ = false;
    } else if (pasting_) {
      typed(c, at, out);
    } else if (c == U'\t') {
      out.push_back(Key::Extended(15));  // the Linux console's back-tab
    } else if (std::optional<std::uint8_t> alt = AltScanOf(c)) {
      out.push_back(Key::AltFromBurst(Key::Extended(*alt), static_cast<std::uint8_t>(c)));
    } else {
      out.push_back(tovmu::keys::kEsc);
      typed(c, at, out);
    }
  }

  void in_sequence(char32_t c, Time at, std::vector<Key>& out) {
    last_ = at;
    if (held_ == Held::kTrailing) {
      if (--trailing_ == 0) {
        held_ = Held::kNothing;
      }
    } else if (c >= 0x30 && c <= 0x3F && !intermediate_) {
      if (parameters_.size() < 8) {
        parameters_ += static_cast<char>(c);
      }
    } else if (c >= 0x20 && c <= 0x2F) {
      intermediate_ = true;
    } else if (c >= 0x40 && c <= 0x7E) {
      complete(c, out);
    } else {
      held_ = Held::kNothing;
      typed(c, at, out);
    }
  }

  void complete(char32_t final_byte, std::vector<Key>& out) {
    const bool csi = held_ == Held::kCsi;
    held_ = Held::kNothing;
    if (!csi || intermediate_) {
      return;
    }
    // xterm's Alt with the cursor keys: modifier 3 on Right (C) and Left (D).
    if (!pasting_ && parameters_ == "1;3" && (final_byte == U'C' || final_byte == U'D')) {
      out.push_back(Key::Extended(final_byte == U'C' ? 157 : 155));
      return;
    }
    if (final_byte == U'~' && parameters_ == "200") {
      if (!pasting_) {
        pasting_ = true;
        after_cr_ = false;
        paste_ = paste_ == 255 ? 1 : paste_ + 1;
        paste_last_ = last_;
      }
    } else if (final_byte == U'~' && parameters_ == "201") {
      pasting_ = false;
    } else if (parameters_.empty() && (final_byte == U'M' || final_byte == U'[')) {
      held_ = Held::kTrailing;
      trailing_ = final_byte == U'M' ? 3 : 1;  // a mouse report's button, column, row
    }
  }

  void release(std::vector<Key>& out) {
    const Held was = held_;
    held_ = Held::kNothing;
    if (pasting_) {
      if (was == Held::kEscO) {
        out.push_back(Key::Pasted(Key::Char('O'), paste_));
      }
    } else if (was == Held::kEsc) {
      out.push_back(tovmu::keys::kEsc);
    } else if (was == Held::kEscO) {
      out.push_back(Key::AltFromBurst(Key::Extended(*AltScanOf(U'O')), 'O'));
    }
  }

  void pasted_text(char32_t c, std::vector<Key>& out) {
    const bool after_cr = after_cr_;
    after_cr_ = c == U'\r';
    if (c == U'\r' || (c == U'\n' && !after_cr)) {
      out.push_back(Key::Pasted(tovmu::keys::kEnter, paste_));
    } else if (c == U'\t') {
      out.push_back(Key::Pasted(tovmu::keys::kTab, paste_));
    } else if (std::optional<std::uint8_t> code = CodeOf(c);
               c >= 0x20 && c != 127 && code && *code >= 0x20 && *code != 127) {
      out.push_back(Key::Pasted(Key::Char(*code), paste_));
    }
  }

  std::chrono::milliseconds delay_;
  Held held_ = Held::kNothing;
  Time last_{};  // the last byte of what is held
  std::string parameters_;
  bool intermediate_ = false;
  int trailing_ = 0;
  bool pasting_ = false;
  bool after_cr_ = false;
  std::uint8_t paste_ = 0;
  Time paste_last_{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  const std::chrono::milliseconds delay(data[0] % 64);
  tovmu::KeyDecoder decoder(delay);
  Model model(delay);
  std::vector<Key> got;
  std::vector<Key> expected;
  Time now{};
  for (std::size_t at = 1; at + 3 <= size; at += 3) {
    // 0-47 ms, or in quarter seconds up to four, past the paste's gap.
    const int pause = data[at] >> 2;
    now += std::chrono::milliseconds(pause < 48 ? pause : (pause - 47) * 250);
    const unsigned low = data[at + 1];
    const unsigned high = data[at + 2];
    switch (data[at] & 3) {
      case 0:
      case 1: {
        char32_t c = (high & 0x80) != 0 ? static_cast<char32_t>(low | (high & 0x7F) << 8) : low;
        decoder.feed_char(c, got, now);
        model.character(c, now, expected);
        break;
      }
      case 2: {
        Key named = Key::Extended(static_cast<std::uint8_t>(low));
        decoder.feed_key(named, got, now);
        model.key(named, now, expected);
        break;
      }
      default:
        decoder.end_of_input(got);
        model.end(expected);
        break;
    }
    Require(
        got.size() == expected.size() && std::equal(got.begin(), got.end(), expected.begin(), Same),
        "the keys differ from the model's");
    Require(decoder.held_escape() == model.held(), "the Esc held differs from the model's");
  }
  decoder.end_of_input(got);
  model.end(expected);
  Require(
      got.size() == expected.size() && std::equal(got.begin(), got.end(), expected.begin(), Same),
      "the keys at the end differ from the model's");
  return 0;
}
