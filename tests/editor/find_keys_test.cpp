// Ctrl-F, F3 and Shift-F3: where the cursor lands, the wrap and its note, a text not found,
// matches the window has to move for, and the prompt on the status row.
#include "editor/find_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.h"
#include "harness/headless_display.h"

namespace tovmu {
namespace {

using testing::EditorFixture;
using namespace keys;

// Ctrl-F, the text typed after whatever the prompt offers, and Enter.
void Find(EditorFixture& f, std::string_view text) {
  f.machine.type(text).press(keys::kEnter);
  f.keys({kCtrlF});
}

// The message columns of the status row, trailing blanks cut.
std::string Message(const EditorFixture& f) {
  std::string text = f.machine.text(1, 27, 54);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Columns 1-25 of the status line: the numbers and the typing mode.
std::string StatusHead(int line, int column) {
  std::string number = " " + std::to_string(line);
  number.resize(9, ' ');
  std::string col = " " + std::to_string(column);
  col.resize(10, ' ');
  return "L" + number + "C" + col + "INS ";
}
// Columns 26-80 while no message stands.
const std::string kStatusTail =
    std::string(9, ' ') + "Editing: STOCK.TXT      ESC=Exit  Alt-H=Help  ";

const std::vector<std::string> kText = {
    "ACME TOOLS          Widget",      // 1
    "BAYSIDE AUDIO       cable",       // 2
    "CORTEX              Cable reel",  // 3
    "",                                // 4
    "delta marine        widget",      // 5
};

TEST(FindTest, WhereTheCursorLands) {
  struct Case {
    const char* name;
    int line;
    int column;
    const char* text;
    int found_line;  // 0: not found
    int found_column;
    const char* message;
  };
  const Case kCases[] = {
      {"any case of a-z", 1, 1, "CABLE", 2, 21, ""},
      {"a match at the cursor itself", 2, 21, "cable", 2, 21, ""},
      {"a match at line 1, column 1", 1, 1, "acme", 1, 1, ""},
      {"just after the cursor", 2, 20, "cable", 2, 21, ""},
      {"on the cursor's line after it", 3, 1, "reel", 3, 27, ""},
      {"past the last line from line 1", 5, 1, "acme", 1, 1, "Search went on from line 1"},
      {"the cursor's own line before it, found round the text", 1, 2, "acme", 1, 1,
       "Search went on from line 1"},
      {"not found", 2, 5, "gizmo", 0, 0, "Not found"},
      {"from a line below the text", 40, 9, "widget", 1, 21, "Search went on from line 1"},
      {"blanks are text too", 1, 1, "S       ", 1, 10, ""},
  };
  for (const Case& c : kCases) {
    EditorFixture f(kText);
    f.start();
    f.put_cursor(c.line, c.column);
    const int beeps = f.machine.beeps();
    Find(f, c.text);
    const int line = c.found_line == 0 ? c.line : c.found_line;
    const int column = c.found_line == 0 ? c.column : c.found_column;
    EXPECT_EQ(f.cursor_line(), line) << c.name;
    EXPECT_EQ(f.cursor_col(), column) << c.name;
    EXPECT_EQ(f.machine.beeps() - beeps, c.found_line == 0 ? 1 : 0) << c.name;
    // The message, or the status line's own texts where it would stand; the numbers and the
    // typing mode stay in view either way.
    if (*c.message == '\0') {
      EXPECT_EQ(f.machine.text(1, 26, 55), kStatusTail) << c.name;
    } else {
      EXPECT_EQ(Message(f), c.message) << c.name;
    }
    EXPECT_EQ(f.machine.text(1, 1, 25), StatusHead(line, column)) << c.name;
    // A message stands until the next key, which then works as always.
    f.keys({keys::kRight});
    EXPECT_EQ(f.machine.text(1, 35, 18), "Editing: STOCK.TXT") << c.name;
    EXPECT_EQ(f.cursor_col(), column + 1) << c.name;
  }
}

TEST(FindTest, TheWindowFollowsTheMatchDownAndSideways) {
  std::vector<std::string> text(60, "filler");
  text[49] = std::string(120, '.') + "needle";  // line 50, the match at column 121
  EditorFixture f(text);
  f.start();
  Find(f, "NEEDLE");
  EXPECT_EQ(f.cursor_line(), 50);
  EXPECT_EQ(f.cursor_col(), 121);
  // 26 lines below the window: the match on the window's middle row (row 12 of its 24), the
  // cursor on the right edge.
  EXPECT_EQ(f.params.topLine, 39);
  EXPECT_EQ(f.params.firstCol, 42);
  EXPECT_EQ(f.machine.row(13), std::string(79, '.') + "n");
  const CursorState& cursor = f.machine.screen().cursor();
  EXPECT_EQ(cursor.row, 13);
  EXPECT_EQ(cursor.column, 80);
}

// A match within a window's height of the window moves it only as far as it must; one
// further away stands in the window's middle, with the lines around it in view.
TEST(FindTest, ANearMatchMovesTheWindowLeastAFarOneIsCentred) {
  struct Case {
    const char* name;
    int top;   // the window's first line before the find
    int line;  // where the cursor starts
    Key key;   // F3 or Shift-F3
    int match;
    int top_after;
  };
  const Case kCases[] = {
      {"in the window: nothing moves", 1, 1, kF3, 20, 1},
      {"one line below the window", 1, 1, kF3, 25, 2},
      {"23 lines below the window", 1, 1, kF3, 47, 24},
      {"24 lines below: centred", 1, 1, kF3, 48, 37},
      {"far below: centred", 1, 1, kF3, 180, 169},
      {"one line above the window", 100, 110, kShiftF3, 99, 99},
      {"23 lines above the window", 100, 110, kShiftF3, 77, 77},
      {"24 lines above: centred", 100, 110, kShiftF3, 76, 65},
      {"far above, near the top: from line 1", 100, 110, kShiftF3, 5, 1},
  };
  for (const Case& c : kCases) {
    std::vector<std::string> text(200, "filler");
    text[c.match - 1] = "needle";
    EditorFixture f(text, 300);
    f.start();
    f.machine.type("needle").press(keys::kEnter);
    f.keys({kCtrlF});  // the first match: the only one
    f.params.topLine = static_cast<std::int16_t>(c.top);
    f.put_cursor(c.line, 1);
    f.keys({c.key});
    EXPECT_EQ(f.cursor_line(), c.match) << c.name;
    EXPECT_EQ(f.params.topLine, c.top_after) << c.name;
    EXPECT_EQ(f.machine.text(2 + c.match - c.top_after, 1, 7), "needle ") << c.name;
  }
}

TEST(FindTest, TextTypedOnASpareLineIsFound) {
  EditorFixture f({"first"}, 120);
  f.start();
  f.put_cursor(110, 1);
  f.type("spare");
  f.keys({kCtrlPgUp});
  Find(f, "spare");
  EXPECT_EQ(f.cursor_line(), 110);
  EXPECT_EQ(f.cursor_col(), 1);
}

TEST(FindTest, AnEmptyTextOrEscFindsNothingAndGivesTheStatusRowBack) {
  EditorFixture f(kText);
  f.start();
  const std::string status = f.machine.row(1);
  f.machine.type("cab").press(keys::kEsc);
  f.keys({kCtrlF});
  EXPECT_EQ(f.machine.row(1), status);
  Find(f, "");
  EXPECT_EQ(f.machine.row(1), status);
  // An Esc with a letter right behind it arrives as an Alt key: the prompt ignores it, and
  // its letter is not typed; the Esc after it closes the prompt.
  f.machine.type("cab")
      .press(Key::AltFromBurst(Key::Extended(scan::kAltR), 'r'))
      .press(Key::AltFromBurst(Key::Extended(scan::AltLetter('x')), 'x'))
      .press(keys::kEsc);
  f.keys({kCtrlF});
  EXPECT_EQ(f.machine.row(1), status);
  EXPECT_EQ(f.machine.display().keys_left(), 0u);
  EXPECT_EQ(f.cursor_line(), 1);
  EXPECT_EQ(f.cursor_col(), 1);
  EXPECT_EQ(f.machine.beeps(), 0);
  // Nothing was searched for, so F3 asks.
  f.machine.type("widget").press(keys::kEnter);
  f.keys({kF3});
  EXPECT_EQ(f.cursor_col(), 21);
}

TEST(FindTest, ThePromptOffersTheLastTextAsOffered) {
  EditorFixture f(kText);
  f.start();
  Find(f, "cablx");
  EXPECT_EQ(Message(f), "Not found");
  // The prompt while it waits: the last text in the offered colours, the cursor after it.
  EXPECT_THROW(f.keys({kCtrlF}), ScriptExhausted);
  EXPECT_EQ(f.machine.row(1), "Find: cablx" + std::string(69, ' '));
  EXPECT_EQ(f.machine.attributes(1, 1, 6), std::string(6, '\x74'));
  EXPECT_EQ(f.machine.attributes(1, 7, 5), std::string(5, '\x07'));
  EXPECT_EQ(f.machine.screen().cursor().row, 1);
  EXPECT_EQ(f.machine.screen().cursor().column, 12);
}

TEST(FindTest, TypingReplacesTheOfferedTextEnterTakesItRightOrEndKeepsIt) {
  struct Case {
    const char* name;
    std::vector<Key> keys;  // after Ctrl-F, up to Enter
    int line;               // where the search put the cursor (from line 1, column 1)
    int column;
    const char* searched;  // the text now offered
  };
  const Case kCases[] = {
      {"a typed character replaces it", {Key::Char('r'), Key::Char('e')}, 3, 27, "re"},
      {"Enter takes it as offered", {}, 2, 21, "cable"},
      {"Right keeps it for editing", {keys::kRight, Key::Char('!')}, 0, 0, "cable!"},
      {"End keeps it for editing", {keys::kEnd, keys::kBackspace}, 2, 21, "cabl"},
      {"Backspace removes it", {keys::kBackspace, Key::Char('w')}, 1, 21, "w"},
  };
  for (const Case& c : kCases) {
    EditorFixture f(kText);
    f.start();
    Find(f, "cable");
    f.put_cursor(1, 1);
    for (Key key : c.keys) {
      f.machine.press(key);
    }
    f.machine.press(keys::kEnter);
    f.keys({kCtrlF});
    const bool found = c.line != 0;
    EXPECT_EQ(f.cursor_line(), found ? c.line : 1) << c.name;
    EXPECT_EQ(f.cursor_col(), found ? c.column : 1) << c.name;
    if (found) {
      EXPECT_EQ(f.machine.text(1, 26, 55), kStatusTail) << c.name;
    } else {
      EXPECT_EQ(Message(f), "Not found") << c.name;
    }
    // The text searched for is what the next prompt offers.
    EXPECT_THROW(f.keys({kCtrlF}), ScriptExhausted) << c.name;
    EXPECT_EQ(f.machine.text(1, 7, 10), (std::string(c.searched) + "          ").substr(0, 10))
        << c.name;
  }
}

TEST(FindTest, F3AndShiftF3GoOnWithTheLastText) {
  EditorFixture f(kText);
  f.start();
  Find(f, "widget");
  EXPECT_EQ(f.cursor_line(), 1);
  f.keys({kF3});
  EXPECT_EQ(f.cursor_line(), 5);
  EXPECT_EQ(f.cursor_col(), 21);
  f.keys({kF3});
  EXPECT_EQ(f.cursor_line(), 1);
  EXPECT_EQ(Message(f), "Search went on from line 1");
  f.keys({kShiftF3});
  EXPECT_EQ(f.cursor_line(), 5);
  EXPECT_EQ(Message(f), "Search went on from the last line");
  f.keys({kShiftF3});
  EXPECT_EQ(f.cursor_line(), 1);
  EXPECT_EQ(f.cursor_col(), 21);
  EXPECT_EQ(f.machine.text(1, 26, 55), kStatusTail);
  // Backward on the cursor's own line: only matches left of it.
  f.put_cursor(3, 30);
  f.keys({kShiftF3});
  EXPECT_EQ(f.cursor_line(), 1);
}

TEST(FindTest, CodesAbove127AndPunctuationMatchOnlyThemselves) {
  // Codes that differ from a letter's only by the bit that tells the cases apart: @ and `,
  // 0x87 and 0xA7.
  struct Case {
    const char* text;
    int line;
    int column;
  };
  const Case kCases[] = {
      {"`", 1, 7}, {"@", 1, 3}, {"\x80X", 1, 1}, {"\xA7", 2, 7}, {"\x87x`", 1, 5},
  };
  for (const Case& c : kCases) {
    EditorFixture f({"\x80x@ \x87X`", "plain \xA7"});
    f.start();
    Find(f, c.text);
    EXPECT_EQ(f.cursor_line(), c.line) << c.text;
    EXPECT_EQ(f.cursor_col(), c.column) << c.text;
    EXPECT_EQ(f.machine.beeps(), 0) << c.text;
  }
}

}  // namespace
}  // namespace tovmu
