// The keys that work by the database's fields: the ruler that F2 shows (golden screens at
// column 1 and scrolled sideways, the 23-row window every key then counts, F2 twice giving the
// screen back cell for cell), the field moves of Alt-Right and Alt-Left over several layouts,
// and Ctrl-T's field lock (typing, Backspace, Del, pastes, Alt-R, undo and redo). An editor
// without fields beeps at each of these keys and shows nothing new.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "editor/editor_fixture.h"
#include "editor/field_ruler.h"
#include "editor/undo_keys.h"
#include "harness/golden_screen.h"
#include "platform/text_screen.h"

namespace tovmu {
namespace {

using testing::Colours;
using testing::EditorFixture;
using testing::Rows;
using namespace keys;

// Three fields of 20, 40 and 9 columns: the record is 69 wide, so that columns 70-79 lie past
// it and are still saved, and the save cuts from column 80 on.
const std::string kHeading = "Manufacturer        Description                             Price";

FieldLayout ThreeFields() {
  return FieldLayout({20, 40, 9}, kHeading);
}

const std::string kFirst = "ACME TOOLS          Widget, large                           12.50";
// Text in the columns past the record (70-79) and past the saved width (80 on).
const std::string kLong =
    "BAYSIDE AUDIO       Speaker cable 10m                       4.99     note: "
    "keeps dry, in stacks";

std::vector<std::string> Products() {
  return {kFirst, kLong, "CORTEX              Cable", "DELTA               Fuse 5A"};
}

EditorFixture& WithFields(EditorFixture& f) {
  f.fields = ThreeFields();
  return f;
}

// The whole screen and the cursor, to hold one screen to another cell for cell.
struct Snapshot {
  std::array<Cell, TextScreen::kCells> cells;
  CursorState cursor;
  bool operator==(const Snapshot& other) const {
    return cells == other.cells && cursor.row == other.cursor.row &&
           cursor.column == other.cursor.column && cursor.visible == other.cursor.visible &&
           cursor.start_line == other.cursor.start_line &&
           cursor.stop_line == other.cursor.stop_line;
  }
};

Snapshot SnapshotOf(const EditorFixture& f) {
  Snapshot shot;
  const TextScreen& screen = f.machine.screen();
  std::copy(screen.cells(), screen.cells() + TextScreen::kCells, shot.cells.begin());
  shot.cursor = screen.cursor();
  return shot;
}

// The status row's attributes with a field name in columns 26-33.
std::string StatusColours(int line_digits, int column_digits) {
  return Colours(0x74, 1) + Colours(0x70, 4 + line_digits) + Colours(0x74, 6 - line_digits) +
         Colours(0x70, 6 + column_digits) + Colours(0x74, 8 - column_digits) + Colours(0x70, 8) +
         Colours(0x74, 47);
}

TEST(FieldKeysTest, GoldenRulerAtColumnOne) {
  EditorFixture f(Products());
  WithFields(f).start();
  f.keys({kF2});
  const std::string dots(10, '\xFA');
  EXPECT_EQ(
      f.machine.dump(),
      "L 1       C 1        INS F1 1-20  Editing: STOCK.TXT      ESC=Exit  Alt-H=Help\n" +
          kHeading + "    " + dots + "\xB0\n" + kFirst + "\n" +
          "BAYSIDE AUDIO       Speaker cable 10m                       4.99     note: keeps\n" +
          "CORTEX              Cable\n"
          "DELTA               Fuse 5A\n" +
          Rows("", 19));
  // Only the characters past column 79 are light red: the "s" in column 80 of line 2.
  const std::string plain_row = Colours(0x17, 80);
  EXPECT_EQ(f.machine.attribute_dump(),
            StatusColours(1, 1) + "\n" + Colours(0x30, 20) + Colours(0x20, 40) + Colours(0x30, 9) +
                Colours(0x60, 10) + Colours(0x4f, 1) + "\n" + plain_row + "\n" + Colours(0x17, 79) +
                Colours(0x1c, 1) + "\n" + Rows(plain_row, 21));
  const CursorState& cursor = f.machine.screen().cursor();
  EXPECT_EQ(cursor.row, 3);
  EXPECT_EQ(cursor.column, 1);
  EXPECT_EQ(f.params.windowTop, 3);
  EXPECT_EQ(f.params.windowRows, 23);
}

TEST(FieldKeysTest, GoldenRulerScrolledSidewaysFollowsTheWindow) {
  EditorFixture f(Products());
  WithFields(f).start();
  f.keys({kF2, kDown, kEnd});  // column 97: the window shows columns 18-97
  ASSERT_EQ(f.cursor_col(), 97);
  ASSERT_EQ(f.params.firstCol, 18);
  EXPECT_EQ(f.machine.dump(),
            "L 2       C 97       INS past     Editing: STOCK.TXT      ESC=Exit  Alt-H=Help\n" +
                kHeading.substr(17) + "    " + std::string(10, '\xFA') + std::string(18, '\xB0') +
                "\n" + kFirst.substr(17) + "\n" + kLong.substr(17) + "\n" + "   Cable\n" +
                "   Fuse 5A\n" + Rows("", 19));
  // Columns 80-95 of line 2, "s dry, in stacks", stand on screen columns 63-78: its characters
  // light red, its blanks in the window's colours.
  const std::string plain_row = Colours(0x17, 80);
  const std::string long_row = Colours(0x17, 62) + Colours(0x1c, 1) + Colours(0x17, 1) +
                               Colours(0x1c, 4) + Colours(0x17, 1) + Colours(0x1c, 2) +
                               Colours(0x17, 1) + Colours(0x1c, 6) + Colours(0x17, 2);
  EXPECT_EQ(f.machine.attribute_dump(),
            StatusColours(1, 2) + "\n" + Colours(0x30, 3) + Colours(0x20, 40) + Colours(0x30, 9) +
                Colours(0x60, 10) + Colours(0x4f, 18) + "\n" + plain_row + "\n" + long_row + "\n" +
                Rows(plain_row, 21));
  EXPECT_EQ(f.machine.screen().cursor().column, 80);
}

TEST(FieldKeysTest, MonochromeRulerTellsTheFieldsApartByReverseAndBright) {
  EditorFixture f(Products(), 120, /*colour=*/false);
  WithFields(f).start();
  f.keys({kF2});
  EXPECT_EQ(f.machine.attribute_dump().substr(161, 161), Colours(0x70, 20) + Colours(0x0f, 40) +
                                                             Colours(0x70, 9) + Colours(0x07, 10) +
                                                             Colours(0x07, 1) + "\n");
  EXPECT_EQ(f.machine.attribute(4, 80), 0x0c) << "the character in column 80";
  EXPECT_EQ(f.machine.attribute(3, 80), 0x07) << "a blank in column 80";
  EXPECT_EQ(f.machine.text(2, 70, 11), std::string(10, '\xFA') + "\xB0");
}

// F2 twice gives the screen back as it was, cell for cell, wherever the cursor stood; the
// cursor's line and column do not change.
TEST(FieldKeysTest, F2TwiceGivesTheScreenBackCellForCell) {
  std::vector<std::string> text;
  for (int k = 1; k <= 60; ++k) {
    text.push_back("Maker " + std::to_string(k) + std::string(14, ' ') + "Item " +
                   std::string(static_cast<std::size_t>(k), 'x'));
  }
  struct Case {
    const char* name;
    int line;
    int column;
  };
  const Case kCases[] = {
      {"at the start", 1, 1},
      {"mid-window", 12, 5},
      {"on the window's top row", 30, 7},
      {"on the window's bottom row", 25, 1},
      {"scrolled sideways", 50, 120},
      {"on the array's last line", 100, 1},
  };
  for (const Case& c : kCases) {
    EditorFixture f(text, 100);
    WithFields(f).start();
    f.put_cursor(c.line, c.column);
    if (c.line == 30) {
      // The window at lines 30-53, the cursor then on its top row.
      f.put_cursor(30 + 23, c.column);
      f.put_cursor(c.line, c.column);
    }
    f.keys({kRight, kLeft});  // an ordinary step draws the window as the editor leaves it
    const Snapshot before = SnapshotOf(f);
    const int top = f.params.topLine;
    f.keys({kF2});
    EXPECT_EQ(f.cursor_line(), c.line) << c.name;
    EXPECT_EQ(f.cursor_col(), c.column) << c.name;
    f.keys({kF2});
    EXPECT_EQ(f.params.topLine, top) << c.name;
    EXPECT_TRUE(SnapshotOf(f) == before) << c.name << "\n" << f.machine.dump();
  }
}

// With the ruler the text keeps its screen rows where it can: the line under the ruler goes.
// The window then has 23 rows, and every key counts 23.
TEST(FieldKeysTest, TheRulersWindowHasTwentyThreeRowsForEveryKey) {
  std::vector<std::string> text;
  for (int k = 1; k <= 200; ++k) {
    text.push_back("line " + std::to_string(k));
  }
  EditorFixture f(text, 300);
  WithFields(f).start();
  f.put_cursor(5, 1);
  f.keys({kF2});
  EXPECT_EQ(f.params.topLine, 2) << "line 1 went under the ruler";
  EXPECT_EQ(f.machine.row(3).substr(0, 6), "line 2");
  EXPECT_EQ(f.machine.row(6).substr(0, 6), "line 5") << "line 5 stays on its row";
  f.keys({kPgDn});
  EXPECT_EQ(f.params.topLine, 25);
  EXPECT_EQ(f.cursor_line(), 28);
  f.keys({kCtrlEnd});
  EXPECT_EQ(f.cursor_line(), 47) << "the bottom row is the 23rd";
  EXPECT_EQ(f.machine.row(25).substr(0, 7), "line 47");
  f.keys({kDown});
  EXPECT_EQ(f.params.topLine, 26) << "Down from the bottom row scrolls";
  EXPECT_EQ(f.machine.row(25).substr(0, 7), "line 48");
  EXPECT_EQ(f.machine.row(2).substr(0, 12), "Manufacturer") << "the scroll leaves the ruler";
  f.keys({kCtrlHome});
  EXPECT_EQ(f.cursor_line(), 26);
  f.keys({kPgUp});
  EXPECT_EQ(f.params.topLine, 3);
  f.keys({kCtrlPgDn});
  EXPECT_EQ(f.params.topLine, 178) << "the last line on the bottom row";
  for (int k = 0; k < 10; ++k) {
    f.keys({kPgDn});
  }
  EXPECT_EQ(f.params.topLine, 300 - 23 + 1) << "the array's last page";
  f.keys({kF2});
  EXPECT_EQ(f.params.windowRows, 24);
  EXPECT_EQ(f.params.topLine, 300 - 24 + 1) << "the window stays within the array";
}

// The cursor on the window's top row keeps its line: the window moves down a row.
TEST(FieldKeysTest, TheCursorsLineNeverGoesUnderTheRuler) {
  EditorFixture f({"first", "second"});
  WithFields(f).start();
  f.keys({kF2});
  EXPECT_EQ(f.params.topLine, 1);
  EXPECT_EQ(f.machine.row(3).substr(0, 5), "first");
  EXPECT_EQ(f.machine.screen().cursor().row, 3);
}

// Moving and typing past column 79 with the ruler: each step's own drawing (a scroll, a typed
// character, a redrawn row) leaves the screen as a full redraw of the same window would.
TEST(FieldKeysTest, EveryStepColoursTheCutColumnsAsAFullRedrawWould) {
  EditorFixture f(Products());
  WithFields(f).start();
  f.keys({kF2, kDown});
  const std::vector<Key> steps = {kEnd,  kLeft, kLeft,  kRight,     Key::Char('z'), kBackspace,
                                  kHome, kEnd,  kRight, kCtrlLeft,  kCtrlLeft,      kDel,
                                  kUp,   kDown, kDown,  kCtrlRight, kHome};
  for (std::size_t k = 0; k < steps.size(); ++k) {
    f.keys({steps[k]});
    const std::string drawn = f.machine.attribute_dump();
    f.session->state().window.redraw_window();
    EXPECT_EQ(drawn, f.machine.attribute_dump()) << "after step " << k;
  }
  f.keys({kF2});
  const std::string dump = f.machine.attribute_dump();
  EXPECT_EQ(dump.substr(dump.find('\n') + 1), Rows(Colours(0x17, 80), 24))
      << "without the ruler nothing is light red";
}

// The field moves, over several layouts: Alt-Right from column 1 to the last stop, then Alt-Left
// back; from inside a field Alt-Left goes to its first column.
TEST(FieldKeysTest, AltRightAndAltLeftMoveByField) {
  struct Case {
    std::vector<int> widths;
    std::vector<int> rightward;  // the columns Alt-Right reaches from column 1, in order
  };
  const Case kCases[] = {
      {{20, 50, 9}, {21, 71, 80}},
      {{10, 30, 9, 10, 20}, {11, 41, 50, 60, 80}},
      {{79}, {80}},
      {{4, 3, 2}, {5, 8, 10}},
  };
  for (const Case& c : kCases) {
    EditorFixture f({"text"});
    f.fields = FieldLayout(c.widths, "");
    f.start();
    for (int column : c.rightward) {
      f.keys({kAltRight});
      EXPECT_EQ(f.cursor_col(), column) << c.widths.size() << " fields";
    }
    f.keys({kAltRight});
    EXPECT_EQ(f.cursor_col(), c.rightward.back()) << "no stop after the record's width";
    for (auto k = static_cast<int>(c.rightward.size()) - 2; k >= -1; --k) {
      f.keys({kAltLeft});
      EXPECT_EQ(f.cursor_col(), k >= 0 ? c.rightward[static_cast<std::size_t>(k)] : 1);
    }
    f.keys({kAltLeft});
    EXPECT_EQ(f.cursor_col(), 1) << "column 1 is the first stop";
    // From inside a field: Alt-Left to its first column, Alt-Right to the next field's.
    const int inside = c.rightward.front() + 1;
    f.put_cursor(1, inside);
    f.keys({kAltLeft});
    EXPECT_EQ(f.cursor_col(), c.rightward.front());
    f.put_cursor(1, inside);
    f.keys({kAltRight});
    EXPECT_EQ(f.cursor_col(), c.rightward.size() > 1 ? c.rightward[1] : inside);
    // Far past the record Alt-Left comes back to the column after it.
    f.put_cursor(1, 150);
    f.keys({kAltLeft});
    EXPECT_EQ(f.cursor_col(), c.rightward.back());
    EXPECT_EQ(f.machine.beeps(), 0);
  }
}

// The window scrolls after a field move as after the arrows: only what comes into view is drawn.
TEST(FieldKeysTest, AFieldMovePastTheWindowsEdgeScrollsIt) {
  EditorFixture f({std::string(100, 'a')});
  f.fields = FieldLayout({60, 30, 9}, "");
  f.start();
  f.keys({kAltRight, kAltRight});
  EXPECT_EQ(f.cursor_col(), 91);
  EXPECT_EQ(f.params.firstCol, 12);
  f.keys({kAltLeft, kAltLeft});
  EXPECT_EQ(f.cursor_col(), 1);
  EXPECT_EQ(f.params.firstCol, 1);
}

// An editor without fields: F2, Alt-Right, Alt-Left and Ctrl-T beep, and nothing else changes.
TEST(FieldKeysTest, WithoutFieldsTheFieldKeysBeepAndChangeNothing) {
  for (Key key : {kF2, kAltRight, kAltLeft, kCtrlT}) {
    EditorFixture f(Products());
    f.start();
    f.put_cursor(2, 5);
    f.keys({kRight, kLeft});
    const Snapshot before = SnapshotOf(f);
    f.keys({key});
    EXPECT_EQ(f.machine.beeps(), 1) << int{key.code} << "," << int{key.scan};
    EXPECT_TRUE(SnapshotOf(f) == before);
    f.type("q");
    EXPECT_EQ(f.line(2),
              "BAYSqIDE AUDIO       Speaker cable 10m                       4.99     "
              "note: keeps dry, in stacks")
        << "typing shifts the line as without the lock";
  }
}

TEST(FieldKeysTest, CtrlTShowsFldForInsAndEndsWithCtrlTAgain) {
  EditorFixture f(Products());
  WithFields(f).start();
  EXPECT_EQ(f.machine.text(1, 22, 3), "INS");
  f.keys({kCtrlT});
  EXPECT_EQ(f.machine.text(1, 22, 3), "FLD");
  EXPECT_EQ(f.machine.attribute(1, 22), 0x74);
  f.keys({kIns});
  EXPECT_EQ(f.machine.text(1, 22, 3), "   ") << "overtype: the lock does not apply";
  f.keys({kIns});
  EXPECT_EQ(f.machine.text(1, 22, 3), "FLD");
  f.keys({kCtrlT});
  EXPECT_EQ(f.machine.text(1, 22, 3), "INS");
  EXPECT_EQ(f.machine.beeps(), 0);
}

// The field lock's edits on one line of three fields (4, 3 and 2 columns, record 9, text after
// it), each from a column with keys, and the line they leave.
TEST(FieldKeysTest, LockedEditsKeepTheOtherFieldsInTheirColumns) {
  struct Case {
    const char* name;
    std::string line;
    int column;
    std::vector<Key> keys;
    std::string after;
    int cursor;
    int beeps;
  };
  const Key x = Key::Char('x');
  const Case kCases[] = {
      {"typing into a field with room", "ab  cd ef+tail", 1, {x}, "xab cd ef+tail", 2, 0},
      {"typing fills the field", "ab  cd ef+tail", 2, {x, x}, "axxbcd ef+tail", 4, 0},
      {"typing into a full field beeps", "abcdcd ef+tail", 2, {x}, "abcdcd ef+tail", 2, 1},
      {"typing at a field's last blank column", "abc cd ef+tail", 4, {x}, "abcxcd ef+tail", 5, 0},
      {"typing in the second field", "abcdcd ef+tail", 5, {x}, "abcdxcdef+tail", 6, 0},
      {"typing on a short line pads to the cursor", "ab", 4, {x, x}, "ab xx", 6, 0},
      {"typing past the line's end in a field", "ab", 6, {x}, "ab   x", 7, 0},
      {"Backspace inside a field", "abcdcd ef+tail", 3, {kBackspace}, "acd cd ef+tail", 2, 0},
      {"Backspace at a field's first column only moves",
       "abcdcd ef+tail",
       5,
       {kBackspace},
       "abcdcd ef+tail",
       4,
       0},
      {"Backspace at column 1 joins nothing",
       "abcdcd ef+tail",
       1,
       {kBackspace},
       "abcdcd ef+tail",
       1,
       0},
      {"Backspace after the record only moves",
       "abcdcd ef+tail",
       10,
       {kBackspace},
       "abcdcd ef+tail",
       9,
       0},
      {"Backspace past the record is as without the lock",
       "abcdcd ef+tail",
       12,
       {kBackspace},
       "abcdcd ef+ail",
       11,
       0},
      {"Del inside a field", "abcdcd ef+tail", 2, {kDel}, "acd cd ef+tail", 2, 0},
      {"Del at a field's last column", "abcdcd ef+tail", 4, {kDel}, "abc cd ef+tail", 4, 0},
      {"Del at a field's first column", "abcdcd ef+tail", 5, {kDel}, "abcdd  ef+tail", 5, 0},
      {"Del past the line's end joins nothing", "ab", 5, {kDel}, "ab", 5, 0},
      {"Del past the record is as without the lock",
       "abcdcd ef+tail",
       10,
       {kDel},
       "abcdcd eftail",
       10,
       0},
      {"typing past the record is as without the lock",
       "abcdcd ef+tail",
       10,
       {x},
       "abcdcd efx+tail",
       11,
       0},
      {"overtype is as without the lock",
       "abcdcd ef+tail",
       2,
       {kIns, x, kDel, kIns},
       "axdcd ef+tail",
       3,
       0},
  };
  for (const Case& c : kCases) {
    EditorFixture f({c.line, "next line"});
    f.fields = FieldLayout({4, 3, 2}, "");
    f.start();
    f.keys({kCtrlT});
    f.put_cursor(1, c.column);
    for (Key key : c.keys) {
      f.keys({key});
    }
    EXPECT_EQ(f.line(1), c.after) << c.name;
    EXPECT_EQ(f.line(2), "next line") << c.name;
    EXPECT_EQ(f.cursor_col(), c.cursor) << c.name;
    EXPECT_EQ(f.cursor_line(), 1) << c.name;
    EXPECT_EQ(f.machine.beeps(), c.beeps) << c.name;
    // The window shows the line as it now is.
    EXPECT_EQ(f.machine.text(2, 1, static_cast<int>(c.after.size())), c.after) << c.name;
  }
}

// A paste under the lock is typed character by character by the same rule: what does not fit
// beeps and is left out, and the price after the field stays where it was.
TEST(FieldKeysTest, APasteIntoALockedFieldFollowsTheRuleForEachCharacter) {
  using std::chrono::milliseconds;
  EditorFixture f({"ab      12.50"});
  f.fields = FieldLayout({8, 5}, "");
  f.arrive({{milliseconds(0), U"\x14"}, {milliseconds(20), U"\x1b[200~WXYZQRS\x1b[201~"}});
  EXPECT_FALSE(f.run());
  EXPECT_EQ(f.line(1), "WXYZQRab12.50");
  EXPECT_EQ(f.machine.beeps(), 1) << "the one character without room";
}

// Alt-R under the lock replaces inside the field: shorter texts leave blanks at the field's end,
// longer ones only where the field's trailing blanks hold them; the rest are skipped and
// counted.
TEST(FieldKeysTest, AltRUnderTheLockReplacesInsideTheField) {
  std::vector<std::string> text = {
      "Cable   1.50 Cable",  // fields 1-8 and 9-13, then text past the record
      "Cables  2.00",
      "Cable 5m3.00",
  };
  EditorFixture f(text);
  f.fields = FieldLayout({8, 5}, "");
  f.start();
  f.keys({kCtrlT});
  f.replace("Cable", "Wire W", "A");
  EXPECT_EQ(f.line(1), "Wire W  1.50 Wire W") << "past the record as without the lock";
  EXPECT_EQ(f.line(2), "Wire Ws 2.00");
  EXPECT_EQ(f.line(3), "Cable 5m3.00") << "no room in the field: skipped";
  EXPECT_EQ(f.machine.text(1, 26, 55),
            " 3 replaced, 1 skipped (field full)" + std::string(20, ' '));
  f.keys({kCtrlZ});
  EXPECT_EQ(f.line(1), text[0]) << "the whole Alt-R is one step";
  EXPECT_EQ(f.line(2), text[1]);
  // A shorter text pads the field at its end.
  f.put_cursor(1, 1);
  f.replace("Cable", "Cu", "A");
  EXPECT_EQ(f.line(1), "Cu      1.50 Cu");
  EXPECT_EQ(f.line(2), "Cus     2.00");
  EXPECT_EQ(f.line(3), "Cu 5m   3.00");
}

// Replacing blanks by nothing under the lock pulls each field's text together and ends: the
// blanks that come in at the field's end are no match.
TEST(FieldKeysTest, AltRUnderTheLockNeverReplacesItsOwnPadding) {
  EditorFixture f({"a b c   1 2 3", "x y"});
  f.fields = FieldLayout({8, 5}, "");
  f.start();
  f.keys({kCtrlT});
  f.replace(" ", "", "A");
  EXPECT_EQ(f.line(1), "abc     123");
  EXPECT_EQ(f.line(2), "xy");
  EXPECT_EQ(f.machine.text(1, 26, 20), " 8 replaced" + std::string(9, ' '));
}

// Undo takes the locked edits back one run of typing at a time, and redo makes them again.
TEST(FieldKeysTest, UndoAndRedoTakeEveryFieldEditBack) {
  const std::string line = "ab      12.50   rest";
  EditorFixture f({line});
  f.fields = FieldLayout({8, 8}, "");
  f.start();
  f.keys({kCtrlT});
  f.type("xyz");                           // one run: "xyzab   12.50   rest"
  f.keys({kAltRight, kDel, kDel});         // another: "xyzab   .50     rest"
  f.keys({kAltLeft, kRight, kBackspace});  // another: "yzab    .50     rest"
  EXPECT_EQ(f.line(1), "yzab    .50     rest");
  f.keys({kCtrlZ});
  EXPECT_EQ(f.line(1), "xyzab   .50     rest");
  f.keys({kCtrlZ});
  EXPECT_EQ(f.line(1), "xyzab   12.50   rest");
  f.keys({kCtrlZ});
  EXPECT_EQ(f.line(1), line);
  EXPECT_EQ(f.cursor_col(), 1);
  f.keys({kCtrlR, kCtrlR});
  EXPECT_EQ(f.line(1), "xyzab   .50     rest");
  f.keys({kCtrlR});
  EXPECT_EQ(f.line(1), "yzab    .50     rest");
  f.keys({kCtrlR});
  EXPECT_EQ(f.machine.text(1, 26, 16), " " + std::string(kNothingToRedo));
}

// The status line names the cursor's field while the ruler shows, and only then.
TEST(FieldKeysTest, TheStatusLineNamesTheCursorsField) {
  EditorFixture f(Products());
  WithFields(f).start();
  EXPECT_EQ(f.machine.text(1, 26, 8), std::string(8, ' '));
  f.keys({kF2});
  struct Case {
    int column;
    const char* shown;
  };
  for (Case c : {Case{1, "F1 1-20 "}, Case{20, "F1 1-20 "}, Case{21, "F2 21-60"},
                 Case{69, "F3 61-69"}, Case{70, "past    "}, Case{200, "past    "}}) {
    f.put_cursor(1, c.column);
    f.keys({kRight, kLeft});
    EXPECT_EQ(f.machine.text(1, 26, 8), c.shown) << c.column;
  }
  // A message stands over it until the next key.
  f.keys({kCtrlR});
  EXPECT_EQ(f.machine.text(1, 26, 16), " " + std::string(kNothingToRedo));
  f.keys({kHome});
  EXPECT_EQ(f.machine.text(1, 26, 8), "F1 1-20 ");
  f.keys({kF2});
  EXPECT_EQ(f.machine.text(1, 26, 8), std::string(8, ' '));
  EXPECT_EQ(f.machine.attribute(1, 26), 0x74);
}

}  // namespace
}  // namespace tovmu
