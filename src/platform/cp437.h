// Code page 437, the PC's character set, against Unicode: the glyph each of the 256 codes shows
// on screen, and the code a typed Unicode character stands for. Everything above the terminal
// keeps texts as code-page-437 bytes; only the terminal display and the kept-screen printout
// convert, through here.
#pragma once

#include <cstdint>
#include <optional>

namespace tovmu {

// The glyph of a code as the PC's display adapter draws it: control codes 1-31 and 127 are
// their graphic forms (☺ ☻ ♥ … ⌂), code 0 shows as a blank.
char32_t GlyphOf(std::uint8_t code);

// The code of a Unicode character: the inverse of GlyphOf for codes 1-255, plus a few
// look-alikes that keyboards produce instead (β for ß, Ω for the ohm sign, μ for the micro
// sign). Nothing when code page 437 has no such character. The blank gives 32, never 0.
std::optional<std::uint8_t> Cp437FromUnicode(char32_t character);

}  // namespace tovmu
