// Ctrl-Left and Ctrl-Right over words, delimiters and line ends, with their two old habits.
#include "editor/word_moves.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.h"

namespace tovmu {
namespace {

using testing::EditorFixture;
using namespace keys;

// Both numbers count from 1, and the column may lie past the line's last character: 13 on the 12
// characters of "foo(bar) baz".
struct Stop {
  int line;
  int column;
};

// The length of `stops` sets how many times `key` is pressed, so a last stop given twice checks
// that a further press leaves the cursor where it is.
struct WordCase {
  const char* name;
  std::vector<std::string> text;
  Stop from;
  Key key;
  std::vector<Stop> stops;  // after each press
};

// Each case gets its own editor, but within a case the cursor is placed only once: every press
// starts from where the one before left it, so one wrong stop can make the later ones fail too.
void RunWordCases(const std::vector<WordCase>& cases) {
  for (const WordCase& c : cases) {
    EditorFixture f(c.text);
    f.start();
    f.put_cursor(c.from.line, c.from.column);
    for (std::size_t k = 0; k < c.stops.size(); ++k) {
      f.keys({c.key});
      EXPECT_EQ(f.cursor_line(), c.stops[k].line) << c.name << ", press " << k + 1;
      EXPECT_EQ(f.cursor_col(), c.stops[k].column) << c.name << ", press " << k + 1;
    }
  }
}

// With no word left on the last line the cursor goes just past its text. In "(two) three" the stop
// is column 7, not the 2 of "two".
TEST(WordRightTest, StopsOnTheNextWord) {
  RunWordCases({
      {"words and brackets on the last line",
       {"foo(bar) baz"},
       {1, 1},
       kCtrlRight,
       {{1, 5}, {1, 10}, {1, 13}, {1, 13}}},
      {"past the end of the last line stays", {"abc"}, {1, 9}, kCtrlRight, {{1, 9}}},
      {"onto the next line", {"one two", "three"}, {1, 5}, kCtrlRight, {{2, 1}, {2, 6}}},
      {"a line starting with one delimiter skips its first word",
       {"one", "(two) three", "x"},
       {1, 1},
       kCtrlRight,
       {{2, 7}}},
      {"indented next line", {"one", "   two"}, {1, 1}, kCtrlRight, {{2, 4}}},
      {"empty lines are passed over", {"one", "", "", "two"}, {1, 1}, kCtrlRight, {{4, 1}}},
      {"delimiters run", {"a--=b"}, {1, 1}, kCtrlRight, {{1, 5}}},
  });
}

// From the line below, "abc de" gives column 5, but "abc d" gives 1, as its single "d" is passed
// over.
TEST(WordLeftTest, StopsOnTheWordsFirstCharacter) {
  RunWordCases({
      {"back over words", {"foo(bar) baz"}, {1, 13}, kCtrlLeft, {{1, 10}, {1, 5}, {1, 1}, {1, 1}}},
      {"from column 1 onto the line above", {"abc de", "x"}, {2, 1}, kCtrlLeft, {{1, 5}}},
      {"a one-character last word above is passed over",
       {"abc d", "x"},
       {2, 1},
       kCtrlLeft,
       {{1, 1}}},
      {"from inside a word to its start", {"hello"}, {1, 4}, kCtrlLeft, {{1, 1}}},
      {"empty lines above are passed over", {"one two", "", "", "x"}, {4, 1}, kCtrlLeft, {{1, 5}}},
      {"indented line above", {"   abc", "x"}, {2, 1}, kCtrlLeft, {{1, 4}}},
  });
}

TEST(WordMoveTest, KeepsTheCursorInTheWindow) {
  EditorFixture f({std::string(120, 'a') + " b", "c"});
  f.start();
  f.keys({kCtrlRight});
  // 120 letters and a blank put "b" at column 122; an 80-column window ending there starts at 122
  // - 79 = 43.
  EXPECT_EQ(f.cursor_col(), 122);
  EXPECT_EQ(f.params.firstCol, 43);
  f.keys({kCtrlRight});
  EXPECT_EQ(f.cursor_line(), 2);
  EXPECT_EQ(f.params.firstCol, 1);
}

}  // namespace
}  // namespace tovmu
