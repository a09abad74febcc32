// Typing, Backspace, Del, Tab, Shift-Tab, Ctrl-P and Ins on single lines.
#include "editor/editing_keys.h"

#include <gtest/gtest.h>

#include "editor_fixture.h"

namespace tovmu {
namespace {

using testing::EditorFixture;
using namespace keys;

struct LineCase {
  std::string name;
  std::string before;
  int column;
  bool insert;
  Key key;
  std::string after;
  int column_after;
};

// Runs each case on line 1 of a two-line text and compares the line and the cursor's column.
void RunLineCases(std::span<const LineCase> cases) {
  for (const LineCase& c : cases) {
    EditorFixture f({c.before, "second"});
    // The record has to be filled before start(), which builds the session on it. Here -1 stands
    // for insert and 1 for overtype.
    f.params.insertState = c.insert ? -1 : 1;
    f.start();
    f.put_cursor(1, c.column);
    f.keys({c.key});
    EXPECT_EQ(f.line(1), c.after) << c.name;
    EXPECT_EQ(f.cursor_col(), c.column_after) << c.name;
    EXPECT_EQ(f.cursor_line(), 1) << c.name;
    EXPECT_EQ(f.line(2), "second") << c.name;
  }
}

// Typing past the end fills the gap with blanks: Z at column 10 of "abc" needs six of them and
// leaves the cursor at 11. Two limits meet at 256: a line that already holds 256 characters
// refuses an insert without moving the cursor, and column 256 takes no character, so 255 is the
// last column that can be typed in.
TEST(TypingTest, CharactersGoInOrOverAndPadPastTheEnd) {
  const std::string long255(255, 'x');
  const std::string long256(256, 'x');
  const LineCase kCases[] = {
      {"past the end pads with blanks", "abc", 10, true, Key::Char('Z'), "abc      Z", 11},
      {"right after the end appends", "abc", 4, true, Key::Char('d'), "abcd", 5},
      {"insert in the middle", "abc", 2, true, Key::Char('X'), "aXbc", 3},
      {"overtype in the middle", "abc", 2, false, Key::Char('X'), "aXc", 3},
      {"overtype past the end pads", "ab", 5, false, Key::Char('!'), "ab  !", 6},
      {"code 255 is text", "", 1, true, Key::Char(255), "\xff", 2},
      {"a line of 255 takes one more", long255, 100, true, Key::Char('y'),
       std::string(99, 'x') + "y" + std::string(156, 'x'), 101},
      {"a line of 256 takes no more", long256, 10, true, Key::Char('y'), long256, 10},
      {"column 256 takes nothing", "abc", 256, true, Key::Char('y'), "abc", 256},
      {"column 255 takes the last one", "abc", 255, false, Key::Char('y'),
       "abc" + std::string(251, ' ') + "y", 256},
  };
  RunLineCases(kCases);
}

// Blanks typed at the end must stay while the cursor is on the line, or a space between two words
// would vanish as it is typed. They go once Up leaves the line.
TEST(TypingTest, MarksTheLineInUseAndIsTrimmedOnLeaving) {
  EditorFixture f({"one"});
  f.start();
  f.put_cursor(5, 3);
  f.type("x  ");
  EXPECT_EQ(f.params.linesInUse, 5);
  EXPECT_EQ(f.line(5), "  x  ");
  f.keys({keys::kUp});
  EXPECT_EQ(f.line(5), "  x") << "trailing blanks go when the cursor leaves";
}

TEST(TypingTest, InsertRedrawsTheRestOfTheRowAtOnce) {
  EditorFixture f({"abcdef"});
  f.start();
  f.put_cursor(1, 3);
  f.type("X");
  EXPECT_EQ(f.machine.text(2, 1, 8), "abXcdef ");
}

// Insert mode closes the gap, while overtype puts a blank in the place of the character to the
// left, except at the end of the line, where the last character is removed. Past the end only the
// cursor moves, in both modes.
TEST(BackspaceTest, WithinTheLine) {
  const LineCase kCases[] = {
      {"insert removes left", "abcd", 3, true, keys::kBackspace, "acd", 2},
      {"insert past the end changes nothing", "ab", 6, true, keys::kBackspace, "ab", 5},
      {"overtype blanks left", "abcd", 3, false, keys::kBackspace, "a cd", 2},
      {"overtype removes the last", "abcd", 5, false, keys::kBackspace, "abc", 4},
      {"overtype past the end changes nothing", "ab", 6, false, keys::kBackspace, "ab", 5},
      {"line 1 column 1 does nothing", "abc", 1, true, keys::kBackspace, "abc", 1},
  };
  RunLineCases(kCases);
}

// The gap is two blanks after a full stop, question mark or exclamation mark, one after other
// text, and none when the line above is empty or already ends in a blank. The cursor lands where
// the joined text begins: "End." has 4 characters, plus 2 blanks, so column 7.
TEST(BackspaceTest, JoinsOntoTheLineAboveAfterItsSentenceGap) {
  struct Case {
    const char* above;
    const char* line;
    const char* joined;
    int column;
  };
  constexpr Case kCases[] = {
      {"End.", "Next", "End.  Next", 7}, {"End", "Next", "End Next", 5},
      {"Why?", "x", "Why?  x", 7},       {"Wow!", "x", "Wow!  x", 7},
      {"ends ", "x", "ends x", 6},       {"", "Next", "Next", 1},
      {"End.", "", "End.  ", 7},
  };
  for (const Case& c : kCases) {
    EditorFixture f({c.above, c.line, "third"});
    f.start();
    f.put_cursor(2, 1);
    f.keys({keys::kBackspace});
    EXPECT_EQ(f.line(1), c.joined) << c.above << "|" << c.line;
    EXPECT_EQ(f.line(2), "third") << c.above << "|" << c.line;
    EXPECT_EQ(f.cursor_line(), 1);
    EXPECT_EQ(f.cursor_col(), c.column) << c.above << "|" << c.line;
    EXPECT_EQ(f.params.linesInUse, 2);
  }
}

// The joined text starts at 100 + 1 blank + 1 = column 102. The window is 80 columns wide, so a
// first column of 23 puts the cursor on its right edge, and screen columns 78 to 80 show text
// columns 100 to 102.
TEST(BackspaceTest, JoinOfALongLineMovesTheWindowToTheCursor) {
  EditorFixture f({std::string(100, 'a'), "tail"});
  f.start();
  f.put_cursor(2, 1);
  f.keys({keys::kBackspace});
  EXPECT_EQ(f.cursor_col(), 102);
  EXPECT_EQ(f.params.firstCol, 23);
  EXPECT_EQ(f.machine.text(2, 78, 3), "a t");
}

TEST(DelTest, WithinTheLineAndJoins) {
  const LineCase kCases[] = {
      {"removes at the cursor", "abcd", 2, true, keys::kDel, "acd", 2},
      {"overtype the same", "abcd", 4, false, keys::kDel, "abc", 4},
  };
  RunLineCases(kCases);

  // Del adds no sentence gap, unlike a Backspace join: the next line's text goes exactly where the
  // cursor stands, and the cursor stays there.
  struct JoinCase {
    const char* line;
    int column;
    const char* next;
    const char* joined;
  };
  constexpr JoinCase kJoins[] = {
      {"abc", 4, "def", "abcdef"},
      {"abc", 7, "   def", "abc   def"},  // padded to the cursor, next line's indent dropped
      {"abc", 5, "", "abc "},
  };
  for (const JoinCase& c : kJoins) {
    EditorFixture f({c.line, c.next, "third"});
    f.start();
    f.put_cursor(1, c.column);
    f.keys({keys::kDel});
    EXPECT_EQ(f.line(1), c.joined) << c.line << "|" << c.next;
    EXPECT_EQ(f.line(2), "third");
    EXPECT_EQ(f.params.linesInUse, 2);
    EXPECT_EQ(f.cursor_col(), c.column);
  }
}

TEST(DelTest, PastTheEndBelowTheTextLeavesTheLineEmpty) {
  EditorFixture f({"one"});
  f.start();
  f.put_cursor(4, 10);
  f.keys({keys::kDel});
  EXPECT_EQ(f.line(4), "");
  EXPECT_EQ(f.params.linesInUse, 1);
}

TEST(DelTest, OnTheLastLineOfTheArrayJoinsNothing) {
  EditorFixture f({"a", "b"}, 30);
  f.lines[30] = "last";
  f.start();
  f.put_cursor(30, 6);
  f.keys({keys::kDel});
  EXPECT_EQ(f.line(30), "last ");
  EXPECT_EQ(f.params.linesInUse, 30);
}

TEST(TabTest, StopsEveryTabWidthColumns) {
  struct Case {
    int from;
    int to;
  };
  // With a width of 4 the stops are 1, 5, 9 and so on. Near the end Tab goes no further than
  // column 251, which is 255 less the width, and a cursor already at or past it stays put.
  constexpr Case kTabs[] = {{1, 5},     {4, 5},     {5, 9},     {6, 9},
                            {246, 249}, {249, 251}, {251, 251}, {253, 253}};
  for (const Case& c : kTabs) {
    EditorFixture f;
    f.params.insertState = 1;
    f.start();
    f.put_cursor(1, c.from);
    f.keys({keys::kTab});
    EXPECT_EQ(f.cursor_col(), c.to) << "Tab from " << c.from;
  }
  constexpr Case kBackTabs[] = {{9, 5}, {6, 5}, {5, 1}, {3, 1}, {2, 1}, {1, 1}};
  for (const Case& c : kBackTabs) {
    EditorFixture f;
    f.params.insertState = 1;
    f.start();
    f.put_cursor(1, c.from);
    f.keys({kShiftTab});
    EXPECT_EQ(f.cursor_col(), c.to) << "Shift-Tab from " << c.from;
  }
}

// Tab at column 2 inserts the three blanks that carry the text to stop 5, and Shift-Tab at column
// 7 removes columns 5 and 6. Tab shifts text only when the cursor stands before the last
// character: in "abcd" column 3 inserts, column 4 just moves.
TEST(TabTest, InsertModeMovesTheText) {
  const LineCase kCases[] = {
      {"Tab inserts blanks within the line", "abcdefgh", 2, true, keys::kTab, "a   bcdefgh", 5},
      {"Tab at the last character inserts", "abcd", 3, true, keys::kTab, "ab  cd", 5},
      {"Tab at the end inserts nothing", "abcd", 4, true, keys::kTab, "abcd", 5},
      {"Tab in overtype moves only", "abcdefgh", 2, false, keys::kTab, "abcdefgh", 5},
      {"Shift-Tab removes up to the stop", "abcdefgh", 7, true, kShiftTab, "abcdgh", 5},
      {"Shift-Tab past the end moves only", "abc", 7, true, kShiftTab, "abc", 5},
      {"Shift-Tab in overtype moves only", "abcdefgh", 7, false, kShiftTab, "abcdefgh", 5},
  };
  RunLineCases(kCases);
}

// The window showed columns 1 to 80, so column 81 needed a scroll of one, yet the edge moves by
// the whole tab width, from 1 to 5.
TEST(TabTest, TabPastTheWindowsEdgeScrollsByTheTabWidth) {
  EditorFixture f;
  f.params.insertState = 1;
  f.start();
  f.put_cursor(1, 79);
  f.keys({keys::kTab});
  EXPECT_EQ(f.cursor_col(), 81);
  EXPECT_EQ(f.params.firstCol, 5);
  f.put_cursor(1, 10);
  // Set by hand because the window already shows column 10 and would not scroll by itself. The
  // redraw brings the screen in line with the changed field.
  f.params.firstCol = 10;
  f.session->state().window.redraw_window();
  f.keys({kShiftTab});
  EXPECT_EQ(f.cursor_col(), 9);
  EXPECT_EQ(f.params.firstCol, 9) << "Shift-Tab left of the window brings its edge to the cursor";
}

// Tab stops at 255 - 130 = 125. Scrolling by the full width would put the first column at 131,
// right of the cursor, so the window is placed at 125 - 79 = 46 instead.
TEST(TabTest, AWideTabWidthNeverLosesTheCursor) {
  EditorFixture f;
  f.params.tabWidth = 130;
  f.params.insertState = 1;
  f.start();
  f.keys({keys::kTab});
  EXPECT_EQ(f.cursor_col(), 125);
  EXPECT_EQ(f.params.firstCol, 46) << "the cursor on the window's right edge";
}

TEST(TabTest, WidthBelowOneIsTakenAsOne) {
  EditorFixture f;
  f.params.tabWidth = -3;
  f.start();
  // The corrected width is written back to the record, so the caller sees it too.
  EXPECT_EQ(f.params.tabWidth, 1);
  f.keys({keys::kTab});
  EXPECT_EQ(f.cursor_col(), 2);
}

TEST(LiteralNextTest, TypesTheNextOneCharacterKey) {
  struct Case {
    Key key;
    char typed;
  };
  constexpr Case kCases[] = {{keys::kEnter, 13}, {keys::kEsc, 27}, {keys::kBackspace, 8},
                             {keys::kTab, 9},    {kCtrlY, 25},     {Key::Char(1), 1}};
  for (const Case& c : kCases) {
    EditorFixture f({"ab"});
    f.start();
    f.put_cursor(1, 2);
    // keys() returns the result of its last step, so true for Esc proves that it was typed and did
    // not end the call.
    EXPECT_TRUE(f.keys({kCtrlP, c.key}));
    EXPECT_EQ(f.line(1), std::string("a") + c.typed + "b");
    EXPECT_EQ(f.cursor_line(), 1);
    EXPECT_EQ(f.cursor_col(), 3);
    f.keys({keys::kEnter});
    EXPECT_EQ(f.cursor_line(), 2) << "literal-next lasts one key only";
  }
}

// Right has no character code to type, so it moves the cursor to column 2 and leaves the Ctrl-P
// pending. Enter then goes in as code 13.
TEST(LiteralNextTest, ExtendedKeysInBetweenKeepItSet) {
  EditorFixture f({"ab"});
  f.start();
  f.keys({kCtrlP, keys::kRight, keys::kEnter});
  EXPECT_EQ(f.line(1), "a\rb");
}

TEST(InsTest, SwitchesTheModeTheStatusLineAndTheCursor) {
  EditorFixture f;
  f.start();
  EXPECT_TRUE(f.insert_mode());
  EXPECT_EQ(f.machine.text(1, 22, 3), "INS");
  EXPECT_EQ(f.machine.screen().cursor().start_line, 6);
  EXPECT_EQ(f.machine.screen().cursor().stop_line, 12);
  f.keys({keys::kIns});
  EXPECT_FALSE(f.insert_mode());
  EXPECT_EQ(f.machine.text(1, 22, 3), "   ");
  EXPECT_EQ(f.machine.attribute(1, 22), 0x74);
  EXPECT_EQ(f.machine.screen().cursor().start_line, 11);
  EXPECT_EQ(f.machine.screen().cursor().stop_line, 12);
  f.keys({keys::kIns});
  EXPECT_EQ(f.machine.text(1, 22, 3), "INS");
  EXPECT_EQ(f.machine.screen().cursor().start_line, 6);
}

}  // namespace
}  // namespace tovmu
