// Ctrl-Y, Ctrl-K and Ctrl-U, the keys of the line clipboard: which keys gather lines and which
// start afresh, what Ctrl-U puts in and where the cursor goes, the full array, the empty
// clipboard, and the block insert under Ctrl-U, held to InsertLine one line at a time.
#include "editor/clipboard_keys.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "editor/text_buffer.h"
#include "editor_fixture.h"

namespace tovmu {
namespace {

using testing::EditorFixture;
using testing::Lines;
using testing::NumberedLines;
using namespace keys;

TEST(ClipboardKeysTest, SequencesOfCutCopyAndPut) {
  struct Case {
    const char* name;
    int line;
    int column;
    std::vector<Key> keys;
    std::vector<std::string> after;  // lines 1-8
    int cursor_line;
  };
  // Lines a-e, then nothing.
  const Case kCases[] = {
      {"Ctrl-Y on consecutive lines gathers them, Ctrl-U puts them back in order",
       2,
       1,
       {kCtrlY, kCtrlY, kDown, kCtrlU},
       {"a", "d", "b", "c", "e", "", "", ""},
       5},
      {"Ctrl-U as often as pressed",
       1,
       1,
       {kCtrlY, kCtrlU, kCtrlU},
       {"a", "a", "b", "c", "d", "e", "", ""},
       3},
      {"a move between two Ctrl-Y starts a new gathering",
       1,
       1,
       {kCtrlY, kDown, kCtrlY, kUp, kCtrlU},
       {"c", "b", "d", "e", "", "", "", ""},
       2},
      {"any other key between them does too: Ctrl-N",
       1,
       1,
       {kCtrlY, kCtrlN, kDown, kCtrlY, kCtrlU},
       {"", "b", "c", "d", "e", "", "", ""},
       3},
      {"Ctrl-K copies and moves down; consecutive Ctrl-K gather",
       1,
       4,
       {kCtrlK, kCtrlK, kCtrlK, kCtrlU},
       {"a", "b", "c", "a", "b", "c", "d", "e"},
       7},
      {"Ctrl-K after Ctrl-Y starts afresh",
       1,
       1,
       {kCtrlY, kCtrlK, kCtrlU},
       {"b", "b", "c", "d", "e", "", "", ""},
       3},
      {"Ctrl-Y after Ctrl-K starts afresh",
       1,
       1,
       {kCtrlK, kCtrlY, kCtrlU},
       {"a", "b", "c", "d", "e", "", "", ""},
       3},
      {"Ctrl-Y of the last line in use",
       5,
       1,
       {kCtrlY, kCtrlPgUp, kCtrlU},
       {"e", "a", "b", "c", "d", "", "", ""},
       2},
      {"a Ctrl-Y below the text keeps the clipboard",
       2,
       1,
       {kCtrlY, Key::Extended(scan::kCtrlPgDn), kDown, kDown, kCtrlY, kCtrlPgUp, kCtrlU},
       {"b", "a", "c", "d", "e", "", "", ""},
       2},
      {"Ctrl-U past the text puts the lines where the cursor is",
       1,
       1,
       {kCtrlK, kCtrlK, Key::Extended(scan::kCtrlPgDn), kDown, kDown, kCtrlU},
       {"a", "b", "c", "d", "e", "", "a", "b"},
       9},
      {"Ctrl-P then Ctrl-Y types a character and ends the run",
       1,
       1,
       {kCtrlY, kCtrlP, kCtrlY, kCtrlY, kCtrlY, kCtrlU},
       {"\031b", "c", "d", "e", "", "", "", ""},
       3},
  };
  for (const Case& c : kCases) {
    EditorFixture f({"a", "b", "c", "d", "e"}, 30);
    f.start();
    f.put_cursor(c.line, c.column);
    for (Key key : c.keys) {
      f.keys({key});
    }
    EXPECT_EQ(Lines(f, 8), c.after) << c.name;
    EXPECT_EQ(f.cursor_line(), c.cursor_line) << c.name;
    EXPECT_EQ(f.machine.beeps(), 0) << c.name;
  }
}

TEST(ClipboardKeysTest, AChangedLineIsKeptAsLeavingItWouldLeaveIt) {
  for (Key key : {kCtrlY, kCtrlK}) {
    EditorFixture f({"abc", "next"}, 30);
    f.start();
    f.put_cursor(1, 4);
    f.type("  ");
    f.keys({key, kCtrlPgDn, kDown, kCtrlU});
    EXPECT_EQ(f.line(key == kCtrlY ? 2 : 3), "abc") << int{key.code};
  }
}

TEST(ClipboardKeysTest, CtrlUMovesTheCursorWithItsLineAndKeepsItsChangeForLater) {
  EditorFixture f({"one", "two"}, 30);
  f.start();
  f.keys({kCtrlK});  // "one"; the cursor on "two"
  f.put_cursor(2, 4);
  f.type("!  ");
  f.keys({kCtrlU});
  EXPECT_EQ(Lines(f, 3), (std::vector<std::string>{"one", "one", "two!  "}));
  EXPECT_EQ(f.cursor_line(), 3);
  EXPECT_EQ(f.cursor_col(), 7);
  f.keys({kUp});
  EXPECT_EQ(Lines(f, 3), (std::vector<std::string>{"one", "one", "two!"}))
      << "the typed line is trimmed when the cursor leaves it, the line put in above is not it";
}

TEST(ClipboardKeysTest, WhenTheLinesDoNotAllFitItBeepsAndPutsInNone) {
  struct Case {
    const char* name;
    int text_lines;  // "line 1" ...
    int line;        // Ctrl-U here after Ctrl-K on lines 1-3
  };
  const Case kCases[] = {
      {"the text would pass the array's end", 28, 10},
      {"past the text, the lines would pass it", 5, 29},
  };
  for (const Case& c : kCases) {
    EditorFixture f(NumberedLines(c.text_lines), 30);
    f.start();
    f.keys({kCtrlK, kCtrlK, kCtrlK});
    f.put_cursor(c.line, 1);
    const std::vector<std::string> before = Lines(f, 30);
    f.keys({kCtrlU});
    EXPECT_EQ(f.machine.beeps(), 1) << c.name;
    EXPECT_EQ(Lines(f, 30), before) << c.name;
    EXPECT_EQ(f.params.linesInUse, c.text_lines) << c.name;
    EXPECT_EQ(f.cursor_line(), c.line) << c.name;
  }
  // Exactly room: three lines below a text of 27 fill the array.
  std::vector<std::string> text(27, "x");
  EditorFixture f(text, 30);
  f.start();
  f.keys({kCtrlK, kCtrlK, kCtrlK, kCtrlU});
  EXPECT_EQ(f.machine.beeps(), 0);
  EXPECT_EQ(f.params.linesInUse, 30);
  EXPECT_EQ(f.cursor_line(), 7);
}

TEST(ClipboardKeysTest, CtrlKOnTheArraysLastLineCopiesItOnce) {
  EditorFixture f({"a"}, 30);
  f.lines[30] = "last";
  f.start();
  f.put_cursor(30, 2);
  f.keys({kCtrlK, kCtrlK});
  const LineClipboard& clipboard = f.session->state().clipboard;
  ASSERT_EQ(clipboard.lines().size(), 1u);
  EXPECT_EQ(clipboard.lines()[0], "last");
  EXPECT_EQ(f.cursor_line(), 30);
  EXPECT_EQ(f.cursor_col(), 2);
}

TEST(ClipboardKeysTest, NothingToPutBackIsSaidAndBelowTheTextNothingIsKept) {
  EditorFixture f({"a"}, 30);
  f.start();
  f.put_cursor(5, 1);
  f.keys({kCtrlK, kCtrlY, kCtrlU});
  EXPECT_EQ(f.machine.text(1, 27, static_cast<int>(kNothingToPutBack.size())), kNothingToPutBack);
  EXPECT_EQ(f.params.linesInUse, 1);
  EXPECT_EQ(f.cursor_line(), 5);
  f.keys({kDown});
  EXPECT_EQ(f.machine.text(1, 35, 9), "Editing: ") << "the note stands until the next key";
}

// Each change a buffer told of, as (kind, line, text, count before, count after).
using Change = std::tuple<char, int, std::string, int, int>;
struct ChangeLog final : LineChangeRecorder {
  void line_changing(int k, std::string_view text) override {
    log.emplace_back('e', k, std::string(text), 0, 0);
  }
  void line_inserting(int k, std::string_view text, int count_before) override {
    log.emplace_back('i', k, std::string(text), count_before, 0);
  }
  void line_deleting(int k, std::string_view text, int count_before) override {
    log.emplace_back('d', k, std::string(text), count_before, 0);
  }
  void count_changing(int before, int after) override {
    log.emplace_back('c', 0, std::string(), before, after);
  }
  std::vector<Change> log;
};

// A buffer of ten lines, the first `in_use` holding text, telling its changes to a log.
struct LoggedBuffer {
  explicit LoggedBuffer(int in_use) : lines(10), buffer(lines, params) {
    for (int j = 1; j <= in_use; ++j) {
      lines[j] = std::to_string(j);
    }
    buffer.count_lines_in_use();
    buffer.set_recorder(&changes);
  }
  LineArray lines;
  EditorParams params;
  TextBuffer buffer;
  ChangeLog changes;
};

// The block insert is InsertLine a line at a time, but for moving the lines below only once:
// the same lines, count and recorded changes for every place and size.
TEST(TextBufferTest, InsertLinesIsInsertLineOneAfterTheOther) {
  const std::vector<std::string> kTexts = {"X", "Y", "Z"};
  for (int in_use = 0; in_use <= 8; ++in_use) {
    for (int k = 1; k <= 10; ++k) {
      for (std::size_t n = 0; n <= kTexts.size(); ++n) {
        LoggedBuffer one(in_use);
        LoggedBuffer block(in_use);
        // One at a time, refused as a whole when any would be refused or pass the array.
        const bool fits = (in_use < k ? k - 1 : in_use) + static_cast<int>(n) <= 10;
        for (std::size_t i = 0; fits && i < n; ++i) {
          ASSERT_TRUE(one.buffer.InsertLine(k + static_cast<int>(i), kTexts[i]));
        }
        std::ostringstream name;
        name << "in use " << in_use << ", at " << k << ", " << n << " lines";
        EXPECT_EQ(block.buffer.InsertLines(k, std::span(kTexts.data(), n)), fits) << name.str();
        EXPECT_EQ(block.params.linesInUse, one.params.linesInUse) << name.str();
        for (int j = 1; j <= 10; ++j) {
          EXPECT_EQ(block.lines[j], one.lines[j]) << name.str() << ", line " << j;
        }
        EXPECT_EQ(block.changes.log, one.changes.log) << name.str();
      }
    }
  }
}

}  // namespace
}  // namespace tovmu
