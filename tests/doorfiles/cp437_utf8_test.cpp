// The test of whether a text is plain printable ASCII, which the CSV export and import take as
// their quick way past most values: every length around the eight bytes it looks at together,
// and each kind of byte that fails it at every place.
#include "doorfiles/cp437_utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace tovmu {
namespace {

TEST(Cp437Utf8Test, PrintableAsciiIsFoundAtAnyLengthAndAnyPlace) {
  struct Case {
    char byte;
    bool passes;  // without the two extra bytes
  };
  const Case kCases[] = {
      {' ', true},     {'~', true},     {'"', true},     {',', true},
      {'\0', false},   {'\t', false},   {'\n', false},   {'\x1F', false},
      {'\x7F', false}, {'\x80', false}, {'\xC3', false}, {'\xFF', false},
  };
  for (std::size_t length = 0; length <= 20; ++length) {
    const std::string plain(length, 'x');
    EXPECT_TRUE(IsPrintableAscii(plain)) << length;
    for (std::size_t at = 0; at < length; ++at) {
      for (const Case& c : kCases) {
        std::string text = plain;
        text[at] = c.byte;
        EXPECT_EQ(IsPrintableAscii(text), c.passes)
            << "byte " << int{static_cast<unsigned char>(c.byte)} << " at " << at << " of "
            << length;
        // The two extra bytes fail where they are, and only there.
        EXPECT_EQ(IsPrintableAscii(text, '"', ','), c.passes && c.byte != '"' && c.byte != ',')
            << "byte " << int{static_cast<unsigned char>(c.byte)} << " at " << at << " of "
            << length;
      }
    }
  }
}

}  // namespace
}  // namespace tovmu
