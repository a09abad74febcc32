// The UTF-8 forms of the 256 codes are made once from the display's table, so the export
// appends a code's bytes without encoding it again; plain ASCII runs are copied whole.
#include "doorfiles/cp437_utf8.h"

#include <array>
#include <cstring>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace tovmu {
namespace {

struct Utf8Forms {
  std::array<std::array<char, 4>, 256> bytes{};
  std::array<std::uint8_t, 256> length{};

  Utf8Forms() {
    for (int code = 0; code < 256; ++code) {
      const auto byte = static_cast<unsigned char>(code);
      const char32_t character = IsControlCode(byte) ? char32_t{byte} : GlyphOf(byte);
      std::string form;
      AppendUtf8(form, character);
      for (std::size_t k = 0; k < form.size(); ++k) {
        bytes[byte][k] = form[k];
      }
      length[byte] = static_cast<std::uint8_t>(form.size());
    }
  }
};

const Utf8Forms& Forms() {
  static const Utf8Forms forms;
  return forms;
}

constexpr bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

bool IsPrintableAscii(std::string_view text, char also_a, char also_b) {
  // Eight bytes at a time, each test on all eight at once (a byte below n sets its top bit in
  // (x - n) & ~x); most values pass, so the whole text is looked at without a branch per byte.
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kTops = 0x8080808080808080;
  const auto below = [](std::uint64_t x, std::uint64_t n) { return (x - kOnes * n) & ~x & kTops; };
  const std::uint64_t first = kOnes * static_cast<unsigned char>(also_a);
  const std::uint64_t second = kOnes * static_cast<unsigned char>(also_b);
  const std::uint64_t rubout = kOnes * 0x7F;
  const auto failing = [&](std::uint64_t x) {
    return (x & kTops) | below(x, 0x20) | below(x ^ first, 1) | below(x ^ second, 1) |
           below(x ^ rubout, 1);
  };
  std::size_t at = 0;
  std::uint64_t found = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t x = 0;
    std::memcpy(&x, text.data() + at, 8);
    found |= failing(x);
  }
  if (at < text.size() && text.size() >= 8) {
    // The last eight bytes, some of them looked at already: one more test, not one a byte
    // (values are short, and their ends are a good part of them).
    std::uint64_t x = 0;
    std::memcpy(&x, text.data() + text.size() - 8, 8);
    found |= failing(x);
  } else {
    for (; at < text.size(); ++at) {
      const char c = text[at];
      found |= static_cast<std::uint64_t>(IsControlCode(static_cast<unsigned char>(c)) ||
                                          static_cast<unsigned char>(c) >= 0x80 || c == also_a ||
                                          c == also_b);
    }
  }
  return found == 0;
}

void AppendCp437AsUtf8(std::string& out, std::string_view text) {
  const Utf8Forms& forms = Forms();
  std::size_t plain = 0;  // where the run of codes below 128 not yet appended begins
  for (std::size_t k = 0; k < text.size(); ++k) {
    const auto code = static_cast<unsigned char>(text[k]);
    if (code < 0x80) {
      continue;
    }
    out.append(text.substr(plain, k - plain));
    out.append(forms.bytes[code].data(), forms.length[code]);
    plain = k + 1;
  }
  out.append(text.substr(plain));
}

Utf8Character ReadUtf8Character(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) {
    return {Utf8Character::Kind::kCharacter, lead, 1};
  }
  std::size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;  // the lowest value that needs this many bytes: below it is overlong
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return {Utf8Character::Kind::kMalformed, 0, 1};
  }
  if (text.size() < length) {
    return {Utf8Character::Kind::kMalformed, 0, 1};
  }
  for (std::size_t k = 1; k < length; ++k) {
    const auto byte = static_cast<unsigned char>(text[k]);
    if (!IsContinuation(byte)) {
      return {Utf8Character::Kind::kMalformed, 0, 1};
    }
    value = (value << 6) | (byte & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return {Utf8Character::Kind::kMalformed, 0, 1};
  }
  return {Utf8Character::Kind::kCharacter, value, length};
}

int Cp437CodeOf(char32_t character) {
  if (character < 0x80) {
    return static_cast<int>(character);
  }
  // The glyphs all lie below U+2700: a table of them, made once from the display's, answers
  // at once; anything else (a look-alike, or no code at all) is looked up the long way.
  static const std::array<std::uint8_t, 0x2700> kCodes = [] {
    std::array<std::uint8_t, 0x2700> codes{};
    for (int code = 0x80; code < 256; ++code) {
      const char32_t glyph = GlyphOf(static_cast<std::uint8_t>(code));
      if (glyph < codes.size()) {
        codes[glyph] = static_cast<std::uint8_t>(code);
      }
    }
    for (int code = 1; code < 0x20; ++code) {
      codes[GlyphOf(static_cast<std::uint8_t>(code))] = static_cast<std::uint8_t>(code);
    }
    codes[GlyphOf(0x7F)] = 0x7F;
    return codes;
  }();
  if (character < kCodes.size() && kCodes[character] != 0) {
    return kCodes[character];
  }
  std::optional<std::uint8_t> code = Cp437FromUnicode(character);
  return code ? int{*code} : -1;
}

}  // namespace tovmu
