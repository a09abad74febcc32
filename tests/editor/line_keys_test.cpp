// Enter, Ctrl-Y and Ctrl-N, and the whole-line operations under them: splits, indents, the
// full array, and no line ever pushed out of it.
#include "editor/line_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/text_buffer.h"
#include "editor_fixture.h"

namespace tovmu {
namespace {

using testing::EditorFixture;
using testing::NumberedLines;
using namespace keys;

// Columns count from 1 and the cut falls just before the cursor: "hello world" at column 7 leaves
// "hello " above, trimmed to "hello", and "world" below. The new line takes the indent of the old
// one in place of its own leading blanks, so "    abc" cut at column 3 gives "    abc" with the
// cursor at 5, not two blanks and "abc".
TEST(EnterTest, SplitsAndIndents) {
  struct Case {
    std::string name;
    std::string line;
    int column;
    bool insert;
    std::string first;
    std::string second;
    int column_after;
  };
  const Case kCases[] = {
      {"split at a word", "hello world", 7, true, "hello", "world", 1},
      {"split after an indent", "    abc", 8, true, "    abc", "    ", 5},
      {"split inside the indent", "    abc", 3, true, "", "    abc", 5},
      {"indent is kept on the new line", "  ab cd", 6, true, "  ab", "  cd", 3},
      {"split at column 1", "abc", 1, true, "", "abc", 1},
      {"past the end", "abc", 9, true, "abc", "", 1},
      {"blanks before the cut go", "ab   cd  ", 6, true, "ab", "cd", 1},
      {"NULs count as indent", std::string("\0\0x", 3), 3, true, std::string("\0\0", 2), "  x", 3},
      {"overtype does not split", "hello world", 7, false, "hello world", "next", 1},
      {"overtype on an empty line keeps the column", "", 30, false, "", "next", 30},
      {"overtype on an indented line goes to the indent", "   x", 30, false, "   x", "next", 4},
  };
  for (const Case& c : kCases) {
    EditorFixture f({c.line, "next"});
    // The sign selects the mode: -1 splits the line, 1 is overtype, where Enter only moves down.
    f.params.insertState = c.insert ? -1 : 1;
    f.start();
    f.put_cursor(1, c.column);
    f.keys({keys::kEnter});
    EXPECT_EQ(f.line(1), c.first) << c.name;
    EXPECT_EQ(f.line(2), c.second) << c.name;
    EXPECT_EQ(f.cursor_line(), 2) << c.name;
    // In overtype the column comes from the line being left, not from "next": "   x" gives 4, and
    // an empty line has no indent to go to, so 30 stays.
    EXPECT_EQ(f.cursor_col(), c.column_after) << c.name;
    if (c.insert) {
      EXPECT_EQ(f.line(3), "next") << c.name;
      EXPECT_EQ(f.params.linesInUse, 3) << c.name;
    }
  }
}

TEST(EnterTest, OnTheArraysLastLineDoesNothing) {
  EditorFixture f({"a"}, 30);
  f.lines[30] = "last words";
  f.start();
  f.put_cursor(30, 5);
  f.keys({keys::kEnter});
  EXPECT_EQ(f.line(30), "last words");
  EXPECT_EQ(f.cursor_line(), 30);
  EXPECT_EQ(f.cursor_col(), 5);
}

TEST(EnterTest, WithEveryLineInUseMovesWithoutSplitting) {
  EditorFixture f(NumberedLines(30), 30);
  f.start();
  f.put_cursor(29, 3);
  f.keys({keys::kEnter});
  EXPECT_EQ(f.line(29), "line 29");
  EXPECT_EQ(f.line(30), "line 30") << "the last line is not pushed out";
  EXPECT_EQ(f.cursor_line(), 30);
  EXPECT_EQ(f.params.linesInUse, 30);
}

// The limit is the array's size, not the lines in use: with 2 of 30 used, the split simply extends
// the text to 3.
TEST(EnterTest, SplitOnTheLastLineInUseAddsALine) {
  EditorFixture f({"one", "two three"}, 30);
  f.start();
  f.put_cursor(2, 5);
  f.keys({keys::kEnter});
  EXPECT_EQ(f.line(2), "two");
  EXPECT_EQ(f.line(3), "three");
  EXPECT_EQ(f.params.linesInUse, 3);
}

TEST(CtrlYTest, DeletesTheCursorsLine) {
  EditorFixture f({"one", "two", "three"});
  f.start();
  f.put_cursor(2, 3);
  f.keys({kCtrlY});
  EXPECT_EQ(f.line(2), "three");
  EXPECT_EQ(f.line(3), "");
  EXPECT_EQ(f.params.linesInUse, 2);
  EXPECT_EQ(f.cursor_line(), 2);
  EXPECT_EQ(f.cursor_col(), 3);
  // Line n stands on screen row n + 1 here, so row 3 shows the line that moved up and row 4 must
  // be blanked, or the old "three" would remain visible.
  EXPECT_EQ(f.machine.text(3, 1, 6), "three ");
  EXPECT_EQ(f.machine.text(4, 1, 6), "      ");

  f.put_cursor(2, 1);
  f.keys({kCtrlY});
  EXPECT_EQ(f.line(2), "") << "the last line in use empties";
  EXPECT_EQ(f.params.linesInUse, 1);
  f.keys({kCtrlY});
  EXPECT_EQ(f.line(1), "one") << "below the text nothing happens";
  EXPECT_EQ(f.params.linesInUse, 1);
}

// A clock that notes the colours of the first and last cell of screen row 3 each time the
// program waits for a tick; it reads the screen of the machine made after it.
class WatchingClock final : public Clock {
 public:
  std::uint32_t ticks() const override { return ticks_; }
  void sleep_until_tick_changes(std::uint32_t seen) override {
    seen_colours.push_back(CellAttribute(machine->screen().at(3, 1)));
    seen_colours.push_back(CellAttribute(machine->screen().at(3, 80)));
    // The tick advances only when the caller has already seen the current one. Nothing else moves
    // this clock, so a caller waiting for a change depends on this step.
    if (ticks_ == seen) {
      ++ticks_;
    }
  }

  // Not owned, and null until the test sets it: the machine needs the clock in its constructor, so
  // the link back can only be made afterwards, and it must be made before the first wait.
  const Machine* machine = nullptr;
  // Each wait adds two entries, column 1 and then column 80.
  std::vector<int> seen_colours;

 private:
  std::uint32_t ticks_ = 7;
};

TEST(CtrlYTest, HoldsTheDoomedRowHighlightedUntilTheNextTick) {
  struct Case {
    int text_attr;
    int highlight;
  };
  // The highlight is 0x70 unless the text already has that attribute; then it is 0x07, so the row
  // still stands out.
  constexpr Case kCases[] = {{0x17, 0x70}, {0x07, 0x70}, {0x70, 0x07}};
  for (const Case& c : kCases) {
    HeadlessDisplay display;
    WatchingClock clock;
    Machine machine(display, clock);
    clock.machine = &machine;
    DirectVideo video(machine);
    Console console(machine);
    LineArray lines(50);
    lines[1] = "one";
    lines[2] = "two";
    EditorParams params;
    params.tabWidth = 4;
    params.textAttr = static_cast<std::int16_t>(c.text_attr);
    EditorSession session(video, console, lines, params, "F.TXT");
    session.start();
    session.step(keys::kDown);
    session.step(kCtrlY);
    // Exactly two entries prove a single wait, with the highlight reaching both edges of the row.
    EXPECT_EQ(clock.seen_colours, (std::vector<int>{c.highlight, c.highlight})) << c.text_attr;
    EXPECT_EQ(clock.ticks(), 8u) << "one tick waited";
    EXPECT_EQ(CellAttribute(machine.screen().at(3, 1)), c.text_attr) << "redrawn after the tick";
    EXPECT_EQ(lines[2], "");
  }
}

TEST(CtrlNTest, InsertsAnEmptyLineAtTheCursor) {
  EditorFixture f({"one", "two"});
  f.start();
  f.put_cursor(2, 4);
  f.keys({kCtrlN});
  EXPECT_EQ(f.line(2), "");
  EXPECT_EQ(f.line(3), "two");
  EXPECT_EQ(f.params.linesInUse, 3);
  EXPECT_EQ(f.cursor_line(), 2);
  EXPECT_EQ(f.cursor_col(), 4);
  EXPECT_EQ(f.machine.text(4, 1, 4), "two ");

  f.put_cursor(10, 1);
  f.keys({kCtrlN});
  EXPECT_EQ(f.params.linesInUse, 10) << "past the text it only counts the line in";
  EXPECT_EQ(f.line(10), "");
}

TEST(CtrlNTest, FullArrayRefusesAndKeepsTheLastLine) {
  std::vector<std::string> text(30, "x");
  text.back() = "the last line";
  EditorFixture f(text, 30);
  f.start();
  f.put_cursor(5, 1);
  f.keys({kCtrlN});
  EXPECT_EQ(f.line(5), "x");
  EXPECT_EQ(f.line(30), "the last line");
  EXPECT_EQ(f.params.linesInUse, 30);
}

TEST(CtrlDTest, DuplicatesTheLineAndMovesOntoTheCopy) {
  struct Case {
    const char* name;
    int line;
    int column;
    std::vector<std::string> lines;
    int in_use;
  };
  const Case kCases[] = {
      {"a line in the text", 2, 5, {"one", "two", "two", "three"}, 4},
      {"the last line in use", 3, 1, {"one", "two", "three", "three"}, 4},
      {"an empty line past the text", 6, 2, {"one", "two", "three", "", "", "", ""}, 7},
  };
  for (const Case& c : kCases) {
    EditorFixture f({"one", "two", "three"}, 30);
    f.start();
    f.put_cursor(c.line, c.column);
    f.keys({kCtrlD});
    for (std::size_t k = 0; k < c.lines.size(); ++k) {
      EXPECT_EQ(f.line(static_cast<int>(k) + 1), c.lines[k]) << c.name << ", line " << k + 1;
    }
    EXPECT_EQ(f.params.linesInUse, c.in_use) << c.name;
    EXPECT_EQ(f.cursor_line(), c.line + 1) << c.name;
    EXPECT_EQ(f.cursor_col(), c.column) << c.name;
    EXPECT_EQ(f.machine.beeps(), 0) << c.name;
  }
}

// The copy must include the "c" just typed but not the two blanks after it, and the original line
// ends up trimmed as well.
TEST(CtrlDTest, TheCopyHasTheTrimmedText) {
  EditorFixture f({"ab", "next"});
  f.start();
  f.put_cursor(1, 3);
  f.type("c  ");
  f.keys({kCtrlD});
  EXPECT_EQ(f.line(1), "abc");
  EXPECT_EQ(f.line(2), "abc");
  EXPECT_EQ(f.line(3), "next");
}

TEST(CtrlDTest, FullArrayOrLastLineBeepsAndChangesNothing) {
  struct Case {
    const char* name;
    int text_lines;
    int line;
  };
  const Case kCases[] = {
      {"every line in use", 30, 10},
      {"the array's last line", 5, 30},
  };
  for (const Case& c : kCases) {
    EditorFixture f(NumberedLines(c.text_lines), 30);
    f.start();
    f.put_cursor(c.line, 1);
    f.keys({kCtrlD});
    EXPECT_EQ(f.machine.beeps(), 1) << c.name;
    EXPECT_EQ(f.cursor_line(), c.line) << c.name;
    EXPECT_EQ(f.params.linesInUse, c.text_lines) << c.name;
    EXPECT_EQ(f.line(30), c.text_lines == 30 ? "line 30" : "") << c.name;
  }
}

TEST(TextBufferTest, InsertAndDeleteMoveLinesAndCount) {
  LineArray lines(6);
  EditorParams params;
  lines[1] = "A";
  lines[2] = "B";
  lines[3] = "C";
  TextBuffer buffer(lines, params);
  // The count is written into params, which the buffer shares with the test, so later inserts and
  // deletes show up there directly.
  buffer.count_lines_in_use();
  EXPECT_EQ(params.linesInUse, 3);
  EXPECT_TRUE(buffer.InsertLine(2, "X"));
  EXPECT_EQ((std::vector<std::string>{lines[1], lines[2], lines[3], lines[4]}),
            (std::vector<std::string>{"A", "X", "B", "C"}));
  EXPECT_EQ(params.linesInUse, 4);
  EXPECT_TRUE(buffer.InsertLine(6, "Z"));
  EXPECT_EQ(params.linesInUse, 6);
  EXPECT_FALSE(buffer.InsertLine(1, "lost?")) << "a full array refuses";
  EXPECT_EQ(lines[1], "A");
  EXPECT_EQ(lines[6], "Z");
  buffer.DeleteLine(1);
  EXPECT_EQ((std::vector<std::string>{lines[1], lines[2], lines[5], lines[6]}),
            (std::vector<std::string>{"X", "B", "Z", ""}));
  EXPECT_EQ(params.linesInUse, 5);
  buffer.DeleteLine(6);
  EXPECT_EQ(params.linesInUse, 5) << "past the lines in use nothing happens";
}

// Capacity stops at kMaxEditorLine even when the array is longer. The text at kMaxEditorLine + 50
// is neither counted nor moved, and with the last reachable line filled the buffer is already
// full, so the insert fails.
TEST(TextBufferTest, ReachesNoFurtherThanTheLineFieldsCanName) {
  LineArray lines(kMaxEditorLine + 100);
  lines[kMaxEditorLine] = "last reachable";
  lines[kMaxEditorLine + 50] = "beyond";
  EditorParams params;
  TextBuffer buffer(lines, params);
  buffer.count_lines_in_use();
  EXPECT_EQ(buffer.capacity(), kMaxEditorLine);
  EXPECT_EQ(params.linesInUse, kMaxEditorLine);
  EXPECT_FALSE(buffer.InsertLine(1, "x"));
  EXPECT_EQ(lines[kMaxEditorLine + 50], "beyond");
}

}  // namespace
}  // namespace tovmu
