// Arrows (single and doubled), Home, End, Ctrl-Home/End, the page keys and the window's
// following of the cursor by scrolling.
#include "editor/cursor_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.h"

namespace tovmu {
namespace {

using testing::EditorFixture;
using testing::NumberedLines;
using namespace keys;

TEST(ArrowTest, OneStepOrTwoWhenTheSameArrowIsWaiting) {
  struct Case {
    const char* name;
    int line;
    int column;
    Key key;
    bool doubled;  // the same key scripted, so that it waits during the step
    int line_after;
    int column_after;
  };
  constexpr Case kCases[] = {
      {"down", 5, 3, keys::kDown, false, 6, 3},
      {"down doubled", 5, 3, keys::kDown, true, 7, 3},
      {"up", 5, 3, keys::kUp, false, 4, 3},
      {"up doubled", 5, 3, keys::kUp, true, 3, 3},
      {"up doubled from line 2", 2, 3, keys::kUp, true, 1, 3},
      {"up at line 1", 1, 3, keys::kUp, false, 1, 3},
      {"down at the last line", 120, 3, keys::kDown, true, 120, 3},
      {"down doubled to the last line", 119, 3, keys::kDown, true, 120, 3},
      {"left", 5, 3, keys::kLeft, false, 5, 2},
      {"left doubled", 5, 4, keys::kLeft, true, 5, 2},
      {"left doubled from column 2", 5, 2, keys::kLeft, true, 5, 1},
      {"left at column 1 stays on the line", 5, 1, keys::kLeft, false, 5, 1},
      {"right past the end", 5, 30, keys::kRight, false, 5, 31},
      {"right doubled", 5, 30, keys::kRight, true, 5, 32},
      {"right stops at 255", 5, 254, keys::kRight, true, 5, 255},
      {"right from 255 stays", 5, 255, keys::kRight, false, 5, 255},
      {"right at 256 does nothing", 5, 256, keys::kRight, false, 5, 256},
  };
  for (const Case& c : kCases) {
    EditorFixture f(NumberedLines(10));
    f.start();
    f.put_cursor(c.line, c.column);
    if (c.doubled) {
      f.machine.display().press(c.key);
    }
    f.keys({c.key});
    EXPECT_EQ(f.cursor_line(), c.line_after) << c.name;
    EXPECT_EQ(f.cursor_col(), c.column_after) << c.name;
    // Both the display's count of keys and the machine's keyboard are checked, so a second key
    // that was acted on but not removed would show up here.
    EXPECT_EQ(f.machine.display().keys_left(), 0u) << c.name << ": the waiting key is taken";
    EXPECT_EQ(f.machine.machine().keyboard().empty(), true) << c.name;
  }
}

TEST(ArrowTest, ADifferentKeyWaitingIsLeftForTheNextStep) {
  EditorFixture f(NumberedLines(10));
  f.start();
  f.machine.display().press(keys::kUp);
  f.keys({keys::kDown});
  EXPECT_EQ(f.cursor_line(), 2);
  EXPECT_EQ(f.machine.machine().peek_key(), keys::kUp);
}

TEST(ArrowTest, HeldUpMovesTwoLinesPerStepAndStopsAtLineOne) {
  EditorFixture f(NumberedLines(10));
  f.start();
  f.put_cursor(6, 1);
  for (int k = 0; k < 4; ++k) {
    f.machine.display().press(keys::kUp);
  }
  std::vector<int> lines;
  while (std::optional<Key> key = f.machine.machine().poll_key()) {
    f.keys({*key});
    lines.push_back(f.cursor_line());
  }
  EXPECT_EQ(lines, (std::vector<int>{4, 2})) << "four held Ups are two steps";
  f.machine.display().press(keys::kUp);
  f.keys({keys::kUp});
  EXPECT_EQ(f.cursor_line(), 1);
}

// Each window move by a scroll is told by a mark left on screen: a scrolled window carries the
// mark along, a redrawn one wipes it.
struct ScrollCase {
  const char* name;
  int line;
  int column;
  Key key;
  bool doubled;
  int mark_row;  // where the mark is put (column 70 on a row; row 10 for columns)
  int mark_column;
  int moved_row;  // where it must be after the key
  int moved_column;
  // The window's expected first line and first column after the key.
  int top_line;
  int first_col;
};

TEST(FollowTest, ScrollsAndDrawsOnlyWhatCameIntoView) {
  constexpr ScrollCase kCases[] = {
      {"down from the bottom row", 24, 1, keys::kDown, false, 20, 70, 19, 70, 2, 1},
      {"down doubled from the bottom row", 24, 1, keys::kDown, true, 20, 70, 18, 70, 3, 1},
      {"up from the top row", 25, 1, keys::kUp, false, 20, 70, 21, 70, 24, 1},
      {"right past the window's edge", 5, 80, keys::kRight, false, 10, 5, 10, 4, 1, 2},
      {"right doubled past the edge", 5, 80, keys::kRight, true, 10, 5, 10, 3, 1, 3},
  };
  for (const ScrollCase& c : kCases) {
    std::vector<std::string> text = NumberedLines(60);
    for (std::string& line : text) {
      // The lines must reach beyond column 82, so that a column scrolled in at the right edge
      // holds text and a failure to draw it can't pass as blanks.
      line.resize(100, '.');
      line += "END";
    }
    EditorFixture f(text);
    f.start();
    if (c.line == 25) {
      f.keys({keys::kPgDn});  // window from line 25, cursor on its top row
    } else {
      f.put_cursor(c.line, c.column);
    }
    f.machine.screen().set(c.mark_row, c.mark_column, MakeCell('#', 0x17));
    if (c.doubled) {
      f.machine.display().press(c.key);
    }
    f.keys({c.key});
    EXPECT_EQ(f.params.topLine, c.top_line) << c.name;
    EXPECT_EQ(f.params.firstCol, c.first_col) << c.name;
    EXPECT_EQ(f.machine.text(c.moved_row, c.moved_column, 1), "#") << c.name;
    // Every row shows its line from firstCol on, apart from the mark.
    for (int row = 2; row <= 25; ++row) {
      // Screen row 2 holds topLine, hence the minus 2; columns count from 1 and substr from 0,
      // hence the minus 1. With firstCol 3 the row starts at index 2.
      std::string expected(f.line(f.params.topLine + row - 2)
                               .substr(static_cast<std::size_t>(f.params.firstCol - 1), 80));
      expected.resize(80, ' ');
      std::string shown = f.machine.row(row);
      // The mark was checked above, so its cell is replaced by the expected character and the rest
      // of the row can be compared whole.
      if (row == c.moved_row) {
        shown[static_cast<std::size_t>(c.moved_column - 1)] =
            expected[static_cast<std::size_t>(c.moved_column - 1)];
      }
      EXPECT_EQ(shown, expected) << c.name << " row " << row;
    }
  }
}

// L stands in column 20, M in 21 and b in 101. Going to 101 sets the first column to 101 - 79 =
// 22, and going back to 22 leaves the cursor on the window's left edge. The doubled Left then
// scrolls by two, taking the mark from column 5 to 7.
TEST(FollowTest, LeftBackToColumnOneScrollsRight) {
  EditorFixture f({std::string(19, 'x') + "LM" + std::string(79, 'a') + "b"});
  f.start();
  f.put_cursor(1, 101);
  EXPECT_EQ(f.params.firstCol, 22);
  f.put_cursor(1, 22);
  f.machine.screen().set(10, 5, MakeCell('#', 0x17));
  f.machine.display().press(keys::kLeft);
  f.keys({keys::kLeft});
  EXPECT_EQ(f.cursor_col(), 20);
  EXPECT_EQ(f.params.firstCol, 20);
  EXPECT_EQ(f.machine.text(10, 7, 1), "#");
  EXPECT_EQ(f.machine.text(2, 1, 3), "LMa") << "the two columns that came into view";
}

// The b is in column 80 and the c in 81. After one Right the window starts at column 2, so text
// columns 79 to 81 appear in screen columns 78 to 80, with the cursor on the last.
TEST(FollowTest, RightPastColumn80ShowsColumn81) {
  EditorFixture f({std::string(79, 'a') + "bc"});
  f.start();
  f.put_cursor(1, 80);
  f.keys({keys::kRight});
  EXPECT_EQ(f.cursor_col(), 81);
  EXPECT_EQ(f.machine.text(2, 78, 3), "abc");
  EXPECT_EQ(f.machine.text(1, 11, 8), "C 81    ");
  EXPECT_EQ(f.machine.screen().cursor().column, 80);
}

TEST(HomeEndTest, Columns) {
  struct Case {
    const char* line;
    int from;
    int to;
  };
  // Home goes to the first nonblank character, or to column 1 if the cursor is already there. A
  // line of four blanks sends it to column 5, just after them.
  constexpr Case kHome[] = {{"   x", 9, 4}, {"   x", 4, 1}, {"   x", 1, 4},
                            {"x", 5, 1},    {"", 5, 1},     {"    ", 2, 5}};
  for (const Case& c : kHome) {
    EditorFixture f({c.line});
    f.start();
    f.put_cursor(1, c.from);
    f.keys({keys::kHome});
    EXPECT_EQ(f.cursor_col(), c.to) << "Home on '" << c.line << "' from " << c.from;
  }
  // End leaves one blank after the text, or two after a full stop, question mark or exclamation
  // mark: "Stop" gives 4 + 2 = 6, "Stop." gives 5 + 3 = 8. Trailing blanks are not added to, so "a
  // " gives 3, and an empty line gives 1.
  constexpr Case kEnd[] = {{"Stop.", 1, 8}, {"Stop", 1, 6}, {"", 9, 1},
                           {"Why?", 1, 7},  {"Yes!", 1, 7}, {"a ", 1, 3}};
  for (const Case& c : kEnd) {
    EditorFixture f({c.line});
    f.start();
    f.put_cursor(1, c.from);
    f.keys({keys::kEnd});
    EXPECT_EQ(f.cursor_col(), c.to) << "End on '" << c.line << "'";
  }
}

// A jump that leaves the window puts the cursor at the right edge in both directions. End at 102
// gives first column 102 - 79 = 23. Home to 96, left of a window starting at 101, gives 17, not
// 96.
TEST(HomeEndTest, JumpTheWindow) {
  EditorFixture f({std::string(100, 'a'), std::string(95, ' ') + "x" + std::string(150, 'y')});
  f.start();
  f.keys({keys::kEnd});
  EXPECT_EQ(f.cursor_col(), 102);
  EXPECT_EQ(f.params.firstCol, 23);
  f.put_cursor(2, 180);
  // Column 150 is inside the window 101 to 180, so this moves the cursor without scrolling.
  f.put_cursor(2, 150);
  ASSERT_EQ(f.params.firstCol, 101);
  f.keys({keys::kHome});
  EXPECT_EQ(f.cursor_col(), 96);
  EXPECT_EQ(f.params.firstCol, 17);
  EXPECT_EQ(f.machine.text(3, 80, 1), "x");
}

TEST(WindowRowTest, CtrlHomeAndCtrlEndStayInTheWindow) {
  EditorFixture f(NumberedLines(60));
  f.start();
  f.put_cursor(30, 7);
  f.keys({kCtrlHome});
  EXPECT_EQ(f.cursor_line(), 7);
  EXPECT_EQ(f.params.topLine, 7);
  f.keys({kCtrlEnd});
  EXPECT_EQ(f.cursor_line(), 30);
  EXPECT_EQ(f.cursor_col(), 7);
  EXPECT_EQ(f.params.topLine, 7);
}

TEST(PageTest, PgDnPagesThroughTheSpareLinesToTheLastPage) {
  EditorFixture f(NumberedLines(20), 120);
  f.start();
  f.put_cursor(3, 1);
  std::vector<int> tops;
  std::vector<int> cursors;
  for (int k = 0; k < 5; ++k) {
    f.keys({keys::kPgDn});
    tops.push_back(f.params.topLine);
    cursors.push_back(f.cursor_line());
  }
  EXPECT_EQ(tops, (std::vector<int>{25, 49, 73, 97, 97}));
  EXPECT_EQ(cursors, (std::vector<int>{27, 51, 75, 99, 99}));
  tops.clear();
  for (int k = 0; k < 5; ++k) {
    f.keys({keys::kPgUp});
    tops.push_back(f.params.topLine);
  }
  EXPECT_EQ(tops, (std::vector<int>{73, 49, 25, 1, 1}));
  EXPECT_EQ(f.cursor_line(), 3);
}

TEST(PageTest, PgUpStopsAtLineOne) {
  EditorFixture f(NumberedLines(60));
  f.start();
  f.put_cursor(40, 1);  // window 17 .. 40
  f.keys({keys::kPgUp});
  EXPECT_EQ(f.params.topLine, 1);
  EXPECT_EQ(f.cursor_line(), 24);
}

// The start position has the window scrolled both down and right, so both offsets have to return
// to 1.
TEST(PageTest, CtrlPgUpGoesToTheStart) {
  EditorFixture f({std::string(200, 'z')});
  f.start();
  f.put_cursor(70, 150);
  f.keys({kCtrlPgUp});
  EXPECT_EQ(f.cursor_line(), 1);
  EXPECT_EQ(f.cursor_col(), 1);
  EXPECT_EQ(f.params.topLine, 1);
  EXPECT_EQ(f.params.firstCol, 1);
  EXPECT_EQ(f.machine.text(2, 1, 3), "zzz");
}

TEST(PageTest, CtrlPgDnGoesAfterTheLastLineInUse) {
  struct Case {
    const char* name;
    int lines;        // lines of text
    int last_length;  // length of the last one
    int top_before;   // the window's first line before the key (cursor on it)
    int line_after;
    int col_after;
    int top_after;
    int first_after;
  };
  constexpr Case kCases[] = {
      {"from the start", 50, 9, 1, 50, 10, 27, 1},
      {"last line already in the window", 50, 9, 40, 50, 10, 40, 1},
      {"last line on the window's top row", 50, 9, 50, 50, 10, 27, 1},
      {"a long last line", 50, 100, 1, 50, 101, 27, 22},
      {"short text", 5, 3, 1, 5, 4, 1, 1},
      {"no text", 0, 0, 1, 1, 1, 1, 1},
      {"window on the array's last page", 50, 9, 97, 97, 1, 97, 1},
  };
  for (const Case& c : kCases) {
    std::vector<std::string> text = NumberedLines(c.lines);
    // With no lines, back() on the empty vector would be undefined.
    if (c.lines > 0) {
      text.back() = std::string(static_cast<std::size_t>(c.last_length), 'q');
    }
    EditorFixture f(text, 120);
    f.start();
    if (c.top_before == 97) {
      f.keys({keys::kPgDn, keys::kPgDn, keys::kPgDn, keys::kPgDn});
    } else {
      // Going to the bottom line first scrolls the window so that it starts at top_before; the
      // second move then puts the cursor on the top row without scrolling.
      f.put_cursor(c.top_before + 23, 1);
      f.put_cursor(c.top_before, 1);
    }
    ASSERT_EQ(f.params.topLine, c.top_before) << c.name;
    f.keys({kCtrlPgDn});
    EXPECT_EQ(f.cursor_line(), c.line_after) << c.name;
    EXPECT_EQ(f.cursor_col(), c.col_after) << c.name;
    EXPECT_EQ(f.params.topLine, c.top_after) << c.name;
    EXPECT_EQ(f.params.firstCol, c.first_after) << c.name;
  }
}

// Ten lines leave no further page to go to, so PgDn does nothing. Ctrl-End stops at the array's
// last line, 10, not at the window's bottom row, and a doubled Down can't pass it.
TEST(PageTest, AnArrayShorterThanTheWindowKeepsLineOneOnTop) {
  EditorFixture f({"a", "b", "c"}, 10);
  f.start();
  f.keys({keys::kPgDn});
  EXPECT_EQ(f.params.topLine, 1);
  EXPECT_EQ(f.cursor_line(), 1);
  f.keys({kCtrlEnd});
  EXPECT_EQ(f.cursor_line(), 10);
  f.machine.display().press(keys::kDown);
  f.keys({keys::kDown});
  EXPECT_EQ(f.cursor_line(), 10);
}

}  // namespace
}  // namespace tovmu
