// Ctrl-Z and Ctrl-R: which keys make one step, the lines given back byte for byte (the trim
// on leaving a line included), the cursor and the window after an undo, redo dropped by a new
// change, the depth, and a history that grows with the text changed, not with the file.
#include "editor/undo_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/undo_history.h"
#include "editor_fixture.h"

namespace tovmu {
namespace {

using testing::EditorFixture;
using testing::Lines;
using namespace keys;

const UndoHistory& History(const EditorFixture& f) {
  return f.session->state().history;
}

Key Char(char c) {
  return Key::Char(static_cast<std::uint8_t>(c));
}

TEST(UndoTest, WhatMakesOneStep) {
  struct Case {
    const char* name;
    int line;
    int column;
    std::vector<Key> keys;
    int steps;
  };
  const Case kCases[] = {
      {"a typing run", 1, 3, {Char('x'), Char('y'), Char('z')}, 1},
      {"a move ends the run", 1, 3, {Char('x'), keys::kLeft, Char('y')}, 2},
      {"Ctrl-P and the key it types make their own run", 1, 3, {Char('x'), kCtrlP, Char('y')}, 2},
      {"a Backspace run", 1, 6, {keys::kBackspace, keys::kBackspace, keys::kBackspace}, 1},
      {"the join at column 1 is a step of its own",
       2,
       3,
       {keys::kBackspace, keys::kBackspace, keys::kBackspace},
       2},
      {"a Del run", 1, 2, {keys::kDel, keys::kDel, keys::kDel}, 1},
      {"the join past the end is a step of its own", 1, 7, {keys::kDel, keys::kDel}, 2},
      {"typing then Backspace", 1, 3, {Char('x'), Char('y'), keys::kBackspace}, 2},
      {"Enter splits", 1, 3, {keys::kEnter, keys::kEnter}, 2},
      {"Tab and Shift-Tab", 1, 2, {keys::kTab, kShiftTab}, 2},
      {"Ctrl-Y, Ctrl-N, Ctrl-D", 2, 1, {kCtrlY, kCtrlN, kCtrlD}, 3},
      {"two Ctrl-Y gathering and two Ctrl-U: a step each",
       1,
       1,
       {kCtrlY, kCtrlY, kCtrlU, kCtrlU},
       4},
      {"Ctrl-U of the lines two Ctrl-K copied is one step",
       1,
       2,
       {kCtrlK, kCtrlK, keys::kUp, keys::kUp, kCtrlU},
       1},
      {"Ctrl-K and F4 change nothing", 1, 1, {kCtrlK, keys::kF4, kCtrlK}, 0},
      {"moves and ignored keys change nothing",
       1,
       1,
       {keys::kDown, keys::kEnd, keys::kF1, Char('\x01'), keys::kIns},
       0},
      {"typing on a line past the text", 9, 4, {Char('a'), Char('b')}, 1},
  };
  const std::vector<std::string> kText = {"abcdef", "ghi", "  jkl  "};
  for (const Case& c : kCases) {
    EditorFixture f(kText, 30);
    f.start();
    f.put_cursor(c.line, c.column);
    for (Key key : c.keys) {
      f.keys({key});
    }
    const std::vector<std::string> after = Lines(f, 12);
    const int in_use = f.params.linesInUse;
    int steps = 0;
    while (f.session->state().history.steps() > 0) {
      f.keys({kCtrlZ});
      ++steps;
    }
    EXPECT_EQ(steps, c.steps) << c.name;
    EXPECT_EQ(Lines(f, 3), kText) << c.name;
    EXPECT_EQ(f.params.linesInUse, 3) << c.name;
    if (steps > 0) {
      EXPECT_EQ(f.cursor_line(), c.line) << c.name;
      EXPECT_EQ(f.cursor_col(), c.column) << c.name;
    }
    for (int k = 0; k < steps; ++k) {
      f.keys({kCtrlR});
    }
    EXPECT_EQ(Lines(f, 12), after) << c.name;
    EXPECT_EQ(f.params.linesInUse, in_use) << c.name;
  }
}

TEST(UndoTest, TheLineComesBackAsItWasBeforeTheTrimOnLeavingIt) {
  // A line as loaded, trailing blanks and all: changed, left (so trimmed), and undone.
  EditorFixture f({"abc   ", "next"});
  f.start();
  f.type("z");
  f.keys({keys::kDown});
  EXPECT_EQ(f.line(1), "zabc");
  f.keys({kCtrlZ});
  EXPECT_EQ(f.line(1), "abc   ");
  EXPECT_EQ(History(f).steps(), 0);  // the trim went with the typing
  f.keys({kCtrlR});
  EXPECT_EQ(f.line(1), "zabc");

  // Blanks typed at the end, then the line left: the trim took them away again, and a step
  // that changed nothing is no step.
  EditorFixture g({"ab", "next"});
  g.start();
  g.put_cursor(1, 3);
  g.type("  ");
  EXPECT_EQ(History(g).steps(), 1);
  g.keys({keys::kDown});
  EXPECT_EQ(g.line(1), "ab");
  EXPECT_EQ(History(g).steps(), 0);
}

TEST(UndoTest, TheCursorGoesBackToTheChangeAndTheWindowFollows) {
  std::vector<std::string> text(150, "line");
  text[99] = std::string(130, '.');
  EditorFixture f(text, 250);
  f.start();
  f.put_cursor(100, 121);
  f.type("XYZ");
  f.keys({kCtrlPgUp});
  EXPECT_EQ(f.params.topLine, 1);
  f.keys({kCtrlZ});
  EXPECT_EQ(f.line(100), std::string(130, '.'));
  EXPECT_EQ(f.cursor_line(), 100);
  EXPECT_EQ(f.cursor_col(), 121);
  EXPECT_EQ(f.params.topLine, 77);
  EXPECT_EQ(f.params.firstCol, 42);
  EXPECT_EQ(f.machine.row(25), std::string(80, '.'));
  // Redo: the cursor where the typing left it.
  f.keys({kCtrlPgUp, kCtrlR});
  EXPECT_EQ(f.cursor_line(), 100);
  EXPECT_EQ(f.cursor_col(), 124);
  EXPECT_EQ(f.params.firstCol, 45);
  EXPECT_EQ(f.machine.text(25, 77, 3), "XYZ");
}

TEST(UndoTest, ANewChangeAfterUndoingDropsTheRedoSteps) {
  EditorFixture f({"abc"});
  f.start();
  f.type("x");
  f.keys({keys::kRight});
  f.type("y");
  f.keys({kCtrlZ});
  EXPECT_EQ(f.line(1), "xabc");
  EXPECT_EQ(History(f).redo_steps(), 1);
  f.type("z");
  EXPECT_EQ(History(f).redo_steps(), 0);
  f.keys({kCtrlR});
  EXPECT_EQ(f.line(1), "xazbc");
  EXPECT_EQ(f.machine.text(1, 27, 15), "Nothing to redo");
  f.keys({kCtrlZ, kCtrlZ, kCtrlZ});
  EXPECT_EQ(f.line(1), "abc");
  EXPECT_EQ(f.machine.text(1, 27, 15), "Nothing to undo");
  EXPECT_EQ(f.machine.beeps(), 0);
}

TEST(UndoTest, TenThousandStepsAreKept) {
  EditorFixture f({""}, 120);
  f.start();
  // Each character typed after a move is a step of its own.
  for (int k = 0; k < kUndoDepth; ++k) {
    f.keys({Char(static_cast<char>('a' + k % 26)), keys::kLeft});
    if (k % 200 == 199) {
      f.keys({keys::kEnd, keys::kEnter});  // keeps the lines short; a step too
    }
  }
  const int steps = History(f).steps();
  EXPECT_EQ(steps, kUndoDepth + kUndoDepth / 200);
  EXPECT_FALSE(History(f).dropped_steps());
  for (int k = 0; k < steps; ++k) {
    f.keys({kCtrlZ});
  }
  for (int k = 1; k <= 120; ++k) {
    ASSERT_EQ(f.line(k), "") << "line " << k;
  }
  EXPECT_EQ(f.params.linesInUse, 0);
  // Far past the depth the oldest steps go, and at least the depth stays.
  for (int k = 0; k < kUndoDepth; ++k) {
    f.keys({Char('q'), keys::kBackspace});
  }
  EXPECT_TRUE(History(f).dropped_steps());
  EXPECT_GE(History(f).steps(), kUndoDepth);
}

TEST(UndoTest, TheHistoryGrowsWithTheChangesNotWithTheFile) {
  auto history_bytes = [](int text_lines) {
    EditorFixture f(std::vector<std::string>(static_cast<std::size_t>(text_lines), "x"),
                    text_lines + 100);
    f.start();
    for (int k = 0; k < 100; ++k) {
      f.keys({kCtrlY, Char('a'), keys::kEnter, kCtrlD, keys::kDown});
    }
    return History(f).memory_bytes();
  };
  EXPECT_EQ(history_bytes(30000), history_bytes(400));
}

}  // namespace
}  // namespace tovmu
