// Texts of code page 437 as UTF-8 and back, for the CSV files that spreadsheets read and write:
// each code the character it shows (platform/cp437.h, the display's own table), but for the
// control codes 0-31 and 127, which stand for themselves, since a CSV holding ☺ for code 1 would
// be taken back as a letter. Which texts may go into a data file is csv_import.h's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovmu {

// Whether the code is a control code (0-31, 127), which no data line the door shows holds.
constexpr bool IsControlCode(unsigned char code) {
  return code < 0x20 || code == 0x7F;
}

// Whether the text holds nothing but printable ASCII (32-126), the same in code page 437 and in
// UTF-8, and none of the two bytes `also_a` and `also_b` either (a printable one, such as a
// quote; 127 for none).
bool IsPrintableAscii(std::string_view text, char also_a = '\x7F', char also_b = '\x7F');

// Appends the UTF-8 form of the code-page-437 text.
void AppendCp437AsUtf8(std::string& out, std::string_view text);

// One character read from UTF-8 text.
struct Utf8Character {
  enum class Kind {
    kCharacter,  // `character` holds it
    kMalformed,  // the bytes at the start are no UTF-8 character (a code-page-437 text, say)
  };
  Kind kind = Kind::kCharacter;
  char32_t character = 0;
  std::size_t length = 1;  // the bytes it takes; 1 for a malformed one
};

// The character at the start of `text`, which is not empty. Overlong forms, surrogates and
// values past U+10FFFF are malformed.
Utf8Character ReadUtf8Character(std::string_view text);

// The code of a character in code page 437: itself for U+0000-U+007F (control codes included),
// the code whose glyph it is otherwise, with the look-alikes keyboards type (Cp437FromUnicode);
// -1 when code page 437 has no such character.
int Cp437CodeOf(char32_t character);

}  // namespace tovmu
