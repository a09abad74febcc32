// Feeds arbitrary input events to the key decoder and holds every key it gives to a small model
// of the rules: an Esc and a letter, digit or Tab that arrive within the Esc delay are one Alt
// key (Tab: Shift-Tab), marked with the character when it is a letter or digit; an Esc followed
// later, by anything else, by a named key or by the end of input is Esc; NUL is Ctrl-@, DEL
// Backspace, other control codes are themselves, and a typed character is its code-page-437
// code when that is printable, else nothing. The first byte is the Esc delay in milliseconds;
// then each event is three bytes: the low two bits of the first say what (a character twice
// as often as a named key or the end of input), its other six how many milliseconds after the
// event before it this one arrived (0: in the same burst); the next two are the character
// (one byte, or with the high bit of the second a code point up to U+7FFF) or the key's scan
// code.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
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
  return a.code == b.code && a.scan == b.scan && a.burst_character == b.burst_character;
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

class Model {
 public:
  explicit Model(std::chrono::milliseconds delay) : delay_(delay) {}

  void character(char32_t c, Time at, std::vector<Key>& out) {
    if (held_) {
      held_ = false;
      std::optional<std::uint8_t> alt = c == U'\t' ? std::optional<std::uint8_t>(15) : AltScanOf(c);
      if (alt && at - held_at_ < delay_) {
        out.push_back(c == U'\t'
                          ? Key::Extended(*alt)
                          : Key::AltFromBurst(Key::Extended(*alt), static_cast<std::uint8_t>(c)));
        return;
      }
      out.push_back(tovmu::keys::kEsc);
    }
    if (c == 27) {
      held_ = true;
      held_at_ = at;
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

  void key(Key k, std::vector<Key>& out) {
    end(out);
    out.push_back(k);
  }

  void end(std::vector<Key>& out) {
    if (held_) {
      held_ = false;
      out.push_back(tovmu::keys::kEsc);
    }
  }

  std::optional<Time> held() const { return held_ ? std::optional<Time>(held_at_) : std::nullopt; }

 private:
  std::chrono::milliseconds delay_;
  bool held_ = false;
  Time held_at_{};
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
    now += std::chrono::milliseconds(data[at] >> 2);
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
        model.key(named, expected);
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
