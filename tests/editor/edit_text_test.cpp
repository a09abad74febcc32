// The call as the edit operation makes it: EditText with scripted keys, from the caller's
// screen to Esc and back, the typing mode carried to the next call, the memory check, and the
// keys the editor ignores.
#include "editor/edit_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace tovmu {
namespace {

using testing::EditorFixture;
using testing::HeadlessMachine;
using namespace keys;

// Plays the program that calls the editor: it owns the machine, the lines and the parameters, and
// edit() makes one call on them. Since all of these outlive the call, a test can look at what was
// left behind or call again with the same parameters, which is how the typing mode carries over.
struct Caller {
  Caller() {
    lines[1] = "ACME TOOLS   Widget";
    lines[2] = "   BAYSIDE AUDIO   ";  // trailing blanks as loaded: not trimmed unless changed
    params.windowRows = 24;
    params.windowCols = 79;
    params.tabWidth = 4;
    params.textAttr = 0x17;
  }
  // Scripts the keys (each delivered only when the editor waits) and makes the call.
  void edit(std::initializer_list<Key> keys) {
    // Keys queued all at once would already be waiting during the step before, and two equal
    // arrows would then be taken as one double step.
    for (Key key : keys) {
      machine.display().press_when_waiting(key);
    }
    std::string name = "STOCK.TXT";
    EditText(video, console, lines, key_text, action, params, name);
  }

  // Must be declared before video and console, which are built from it; members are initialized in
  // the order of declaration.
  HeadlessMachine machine;
  DirectVideo video{machine.machine()};
  Console console{machine.machine()};
  LineArray lines{120};
  EditorParams params;
  // Starts with text so that the tests can see the call replace it with the Esc character.
  std::string key_text = "left over";
  int action = 0;
};

// Takes a copy by value, since the screen goes on changing while the editor draws and the
// comparison needs the cells as they were.
std::array<Cell, TextScreen::kCells> Cells(const TextScreen& screen) {
  std::array<Cell, TextScreen::kCells> cells;
  std::copy(screen.cells(), screen.cells() + TextScreen::kCells, cells.begin());
  return cells;
}

TEST(EditTextTest, EscAtOnceGivesTheCallersScreenBackExactly) {
  Caller c;
  c.machine.fill_pattern();
  c.console.locate(12, 40);
  const auto before = Cells(c.machine.screen());
  c.edit({keys::kEsc});
  EXPECT_EQ(Cells(c.machine.screen()), before);
  EXPECT_EQ(c.lines[1], "ACME TOOLS   Widget");
  EXPECT_EQ(c.lines[2], "   BAYSIDE AUDIO   ");
  EXPECT_EQ(c.key_text, "\x1b");
  EXPECT_EQ(c.params.insertState, -1) << "the first call starts in insert mode";
  const CursorState& cursor = c.machine.screen().cursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.row, 2) << "where it stood in the editor";
  EXPECT_EQ(cursor.column, 1);
  EXPECT_EQ(cursor.start_line, 11) << "an underline";
  EXPECT_EQ(cursor.stop_line, 12);
}

TEST(EditTextTest, EditingThenEscRestoresTheScreenAndKeepsTheEdits) {
  Caller c;
  c.machine.fill_pattern();
  const auto before = Cells(c.machine.screen());
  c.edit({keys::kEnd, Key::Char('!'), Key::Char(' '), keys::kDown, keys::kPgDn, keys::kEsc});
  EXPECT_EQ(Cells(c.machine.screen()), before);
  EXPECT_EQ(c.lines[1], "ACME TOOLS   Widget !") << "the typed blank went on leaving the line";
  EXPECT_EQ(c.params.cursorLine, 26);
}

// Ins changes insertState from -1, insert, to 1, overtype, and the next session reads it from the
// same params. That session is driven step by step, because EditText would return only after Esc
// and hide the state in between.
TEST(EditTextTest, ASecondCallStartsInTheModeTheFirstEndedIn) {
  Caller c;
  c.edit({keys::kIns, keys::kEsc});
  EXPECT_EQ(c.params.insertState, 1);
  EXPECT_EQ(c.machine.screen().cursor().start_line, 11);

  // The second call, seen from inside: overtype shape and no "INS".
  EditorSession session(c.video, c.console, c.lines, c.params, "STOCK.TXT");
  session.start();
  EXPECT_FALSE(session.state().insert_mode());
  EXPECT_EQ(c.machine.text(1, 22, 3), "   ");
  EXPECT_EQ(c.machine.screen().cursor().start_line, 11);
  EXPECT_EQ(c.machine.screen().cursor().stop_line, 12);
  // In overtype mode the X replaces the A; in insert mode the line would grow.
  session.step(Key::Char('X'));
  EXPECT_EQ(c.lines[1], "XCME TOOLS   Widget");
  session.step(keys::kIns);
  session.step(keys::kEsc);
  EXPECT_EQ(c.params.insertState, -1);
}

// The caller's window and cursor fields are overwritten, not used: even a column of -4 does no
// harm, and the width of 79 becomes 80. linesInUse is counted from the text, giving 2 out of 120
// lines.
TEST(EditTextTest, SetsItsOwnWindowAndCursorFields) {
  Caller c;
  c.params.firstCol = 40;
  c.params.topLine = 70;
  c.params.cursorLine = 90;
  c.params.cursorCol = -4;
  c.edit({keys::kEsc});
  EXPECT_EQ(c.params.windowRows, 24);
  EXPECT_EQ(c.params.windowCols, 80);
  EXPECT_EQ(c.params.windowTop, 2);
  EXPECT_EQ(c.params.windowLeft, 1);
  EXPECT_EQ(c.params.topLine, 1);
  EXPECT_EQ(c.params.firstCol, 1);
  EXPECT_EQ(c.params.cursorLine, 1);
  EXPECT_EQ(c.params.cursorCol, 1);
  EXPECT_EQ(c.params.linesInUse, 2);
}

// No key is scripted, so the call has to return without waiting for one. It still reports Esc in
// key_text, as after a normal edit.
TEST(EditTextTest, AnArrayWithoutLinesIsLeftAlone) {
  Caller c;
  c.lines.resize(0);
  c.machine.fill_pattern();
  const auto before = Cells(c.machine.screen());
  c.edit({});
  EXPECT_EQ(Cells(c.machine.screen()), before);
  EXPECT_EQ(c.key_text, "\x1b");
}

TEST(MemoryCheckTest, BeepsAfterEveryOneCharacterKeyWhileSpaceIsLow) {
  struct Case {
    const char* name;
    std::size_t free_space;
    std::vector<Key> keys;
    int beeps;
  };
  // The limit is 1280: that much space is silent, and 1279 beeps once per one-character key, six
  // for six. Extended keys stay silent even with no space at all, while a one-character key that
  // edits nothing still beeps.
  const Case kCases[] = {
      {"plenty of space", 1280, {Key::Char('a'), keys::kEnter, keys::kBackspace}, 0},
      {"low space, one-character keys",
       1279,
       {Key::Char('a'), keys::kEnter, keys::kBackspace, kCtrlP, kCtrlY, kCtrlN},
       6},
      {"low space, extended keys", 0, {keys::kDown, keys::kIns, keys::kDel, kAltH}, 0},
      {"a key ignored still beeps", 10, {Key::Char(1), Key::Char(10)}, 2},
  };
  for (const Case& c : kCases) {
    EditorFixture f({"text"});
    f.free_space = c.free_space;
    f.start();
    for (Key key : c.keys) {
      // The Esc has to be queued beforehand, since the step for Alt-H does not return until the
      // help window has read it.
      if (key == kAltH) {
        f.machine.press(keys::kEsc);  // closes the help window
      }
      f.keys({key});
    }
    EXPECT_EQ(f.machine.beeps(), c.beeps) << c.name;
    // Esc is a one-character key too, but it ends the edit, which keys() reports as false, and
    // adds no beep.
    EXPECT_FALSE(f.keys({keys::kEsc}));
    EXPECT_EQ(f.machine.beeps(), c.beeps) << c.name << ": none after Esc";
  }
}

TEST(IgnoredKeysTest, ChangeNothing) {
  constexpr Key kIgnored[] = {
      keys::kF1,
      Key::Extended(scan::FunctionKey(5)),  // F5
      Key::Extended(scan::AltLetter('x')),  // Alt-X
      Key::Char(10),                        // Ctrl-Enter
      Key::Char(1),
      Key::Char(31),
      Key::Extended(1),
  };
  for (Key key : kIgnored) {
    EditorFixture f({"one", "two"});
    f.start();
    f.put_cursor(2, 2);
    // Taken after the cursor is placed, so that the later comparison covers the status line as
    // well as the text.
    const std::string screen = f.machine.dump();
    EXPECT_TRUE(f.keys({key}));
    EXPECT_EQ(f.line(1), "one");
    EXPECT_EQ(f.line(2), "two");
    EXPECT_EQ(f.cursor_line(), 2);
    EXPECT_EQ(f.cursor_col(), 2);
    EXPECT_EQ(f.machine.dump(), screen);
  }
}

// Alt-H shows the help window, which takes every key up to Esc, then gives back the editor's
// screen cell for cell, the cursor and the status line, and editing goes on.
TEST(HelpKeyTest, ShowsTheHelpAndReturnsToTheSameScreen) {
  EditorFixture f({"one", "two"});
  f.start();
  f.keys({keys::kDown, keys::kEnd});
  const TextScreen before = f.machine.screen();
  // These are queued before Alt-H so that the help window finds them. Any that reached the editor
  // would change "two".
  f.machine.type("xy");
  f.machine.press(keys::kDel).press(keys::kEsc);
  EXPECT_TRUE(f.keys({kAltH}));
  EXPECT_EQ(f.machine.display().keys_left(), 0u) << "the help window read its keys";
  EXPECT_GT(f.machine.display().frames(), 16) << "it was shown";
  EXPECT_EQ(f.machine.screen(), before);
  EXPECT_EQ(f.line(2), "two") << "the keys in the window did not edit";
  // The character lands after one blank, in column 5, which shows that editing resumes where End
  // had left the cursor.
  EXPECT_TRUE(f.keys({Key::Char('!')}));
  EXPECT_EQ(f.line(2), "two !");
}

}  // namespace
}  // namespace tovmu
