// The key names against the codes the PC keyboard BIOS gives: Ctrl with a letter as its
// control character, Alt with a letter or digit and the function keys as their scan codes.
// The expected codes are written out here, so that a slip in the names' arithmetic shows.
#include "platform/key.h"

#include <gtest/gtest.h>

namespace tovmu {
namespace {

TEST(KeyTest, CtrlWithALetterIsItsControlCharacter) {
  struct Case {
    char letter;
    std::uint8_t code;
  };
  const Case kCases[] = {{'A', 1}, {'D', 4}, {'N', 14}, {'P', 16}, {'Y', 25}, {'Z', 26}};
  for (const Case& c : kCases) {
    EXPECT_EQ(keys::Ctrl(c.letter), Key::Char(c.code)) << "Ctrl-" << c.letter;
  }
  EXPECT_EQ(keys::kCtrlR, Key::Char(18));
  EXPECT_EQ(keys::kCtrlG, Key::Char(7));
}

TEST(KeyTest, AltAndFunctionKeysAreTheirScanCodes) {
  struct Case {
    const char* name;
    std::uint8_t scan;
    int code;
  };
  const Case kCases[] = {
      {"Alt-Q", scan::AltLetter('q'), 16}, {"Alt-P", scan::AltLetter('P'), 25},
      {"Alt-A", scan::AltLetter('a'), 30}, {"Alt-H", scan::kAltH, 35},
      {"Alt-L", scan::AltLetter('L'), 38}, {"Alt-Z", scan::AltLetter('z'), 44},
      {"Alt-X", scan::AltLetter('x'), 45}, {"Alt-M", scan::AltLetter('m'), 50},
      {"Alt-R", scan::kAltR, 19},          {"Alt-1", scan::AltDigit('1'), 120},
      {"Alt-9", scan::AltDigit('9'), 128}, {"Alt-0", scan::AltDigit('0'), 129},
      {"F1", scan::FunctionKey(1), 59},    {"F3", scan::kF3, 61},
      {"F10", scan::FunctionKey(10), 68},  {"F11", scan::FunctionKey(11), 133},
      {"F12", scan::FunctionKey(12), 134},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(c.scan, c.code) << c.name;
  }
}

TEST(KeyTest, OnlyAltWithALetterOrADigitIsAnAltKey) {
  struct Case {
    const char* name;
    std::uint8_t scan;
    bool alt;
  };
  const Case kCases[] = {
      {"Alt-Q, the first letter", 16, true},
      {"Alt-M, the last letter", 50, true},
      {"Alt-1", 120, true},
      {"Alt-0", 129, true},
      {"Shift-Tab", 15, false},
      {"Alt-[ has no use here", 26, false},
      {"between the rows: 29", 29, false},
      {"between the rows: 39", 39, false},
      {"F1", 59, false},
      {"before Alt-1", 119, false},
      {"after Alt-0", 130, false},
      {"none", 0, false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(scan::IsAltKey(c.scan), c.alt) << c.name;
  }
}

}  // namespace
}  // namespace tovmu
