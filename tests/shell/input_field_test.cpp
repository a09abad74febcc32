/*
 * Runs the input field and the key-press pauses on a headless machine and checks the answer, the
 * screen cells, the cursor and the beeps they leave. The calls read their keys before they return,
 * so a test has to queue the whole script first and only then make the call. The session draws on
 * that same machine, which is why the results can be read back from it afterwards.
 */
#include "shell/input_field.h"

#include <gtest/gtest.h>

#include <vector>

#include "harness/headless_machine.h"
#include "harness/scratch_directory.h"
#include "shell/frame.h"

namespace tovmu {
namespace {

// The width is the number of characters the field accepts, and beeps is the exact total expected
// over the whole case.
struct FieldCase {
  const char* name;
  int width;
  std::vector<Key> keys;  // ENTER is added at the end
  const char* answer;
  int beeps;
};

const Key kA = Key::Char('a'), kB = Key::Char('b'), kC = Key::Char('c');
// Keys of bracketed pastes number 1 and 2.
constexpr Key P1(Key key) {
  return Key::Pasted(key, 1);
}
// A second number lets a case put two pastes back to back and still have them told apart.
constexpr Key P2(Key key) {
  return Key::Pasted(key, 2);
}

// Typed keys beep for each one refused, pastes once per paste. In the last case the width is 1:
// 'a' fits, 'b' beeps, 'c' is dropped silently, then paste 2 beeps for its 'a' and drops its 'b',
// which makes two beeps. Esc, Tab and Ctrl-Y (25, hex 19) count as characters when typed, while a
// pasted Tab or Enter is left out.
const FieldCase kFieldCases[] = {
    {"width limit beeps and drops", 1, {Key::Char('1'), Key::Char('2')}, "1", 1},
    {"enter on empty field", 3, {}, "", 0},
    {"backspace removes the last", 4, {kA, kB, keys::kBackspace, kC}, "ac", 0},
    {"left arrow is a backspace", 4, {kA, kB, keys::kLeft}, "a", 0},
    {"right arrow types a blank", 2, {keys::kRight, Key::Char('5')}, " 5", 0},
    {"other extended keys do nothing", 3, {keys::kUp, keys::kHome, keys::kPgDn, kA}, "a", 0},
    {"backspace on empty does nothing", 2, {keys::kBackspace, kA}, "a", 0},
    {"backspace works on a full field", 1, {kA, keys::kBackspace, kB}, "b", 0},
    {"control characters are typed", 3, {keys::kEsc, keys::kTab, keys::kCtrlY}, "\x1b\t\x19", 0},
    {"a paste fills the field as far as it holds, beeping once",
     3,
     {P1(kA), P1(kB), P1(kC), P1(kA), P1(kB)},
     "abc",
     1},
    {"a paste's line ends and Tabs are left out, never answering",
     5,
     {P1(kA), P1(keys::kEnter), P1(keys::kTab), P1(kB)},
     "ab",
     0},
    {"typing and a paste", 4, {kC, P1(kA), keys::kBackspace, kB}, "cb", 0},
    {"each paste that overflows beeps once", 1, {P1(kA), P1(kB), P1(kC), P2(kA), P2(kB)}, "a", 2},
};

TEST(InputFieldTest, EditingKeys) {
  for (const FieldCase& c : kFieldCases) {
    // A fresh machine for each case starts the beep count and the key queue anew.
    testing::HeadlessMachine program;
    for (Key key : c.keys) {
      program.press(key);
    }
    // Only a typed Enter ends the field; a pasted one is left out, so cases made of pastes need
    // this one too.
    program.press(keys::kEnter);
    Session session(program.machine());
    session.console.locate(11, 24);
    std::string answer = input_field(session, c.width);
    EXPECT_EQ(answer, c.answer) << c.name;
    EXPECT_EQ(program.beeps(), c.beeps) << c.name;
  }
}

TEST(InputFieldTest, FieldIsWhiteOnRedAndColoursAfterEnterAreLightCyanOnBlue) {
  testing::HeadlessMachine program;
  program.type("ab").press(keys::kBackspace).type("c").press(keys::kEnter);
  Session session(program.machine());
  session.console.colour(7, 0);
  session.console.locate(5, 10);
  input_field(session, 4);
  // The 'c' takes the cell of the erased 'b', and the unused rest of the four columns is blank.
  EXPECT_EQ(program.text(5, 10, 4), "ac  ");
  for (int column = 10; column < 14; ++column) {
    EXPECT_EQ(program.attribute(5, column), MakeAttribute(15, 4)) << column;
  }
  // Column 14 is the first one past the field, columns 10 to 13, and must keep the colours set
  // before the call.
  EXPECT_EQ(program.attribute(5, 14), MakeAttribute(7, 0));
  EXPECT_EQ(session.console.column(), 12) << "cursor stays behind the last character";
  EXPECT_FALSE(program.screen().cursor().visible);
  session.console.print("x");
  // The field does not bring back the 7 on 0 set earlier: what is printed next is 11 on 1, even in
  // column 12, which was red a moment ago.
  EXPECT_EQ(program.attribute(5, 12), MakeAttribute(11, 1));
}

TEST(InputFieldTest, PressAKeyStandsOnTheNextRowFromColumn31) {
  testing::HeadlessMachine program;
  program.press(Key::Char('q'));
  Session session(program.machine());
  enter_work_region(session);
  session.console.locate(10, 1);
  session.console.print("message");
  press_a_key(session);
  EXPECT_EQ(program.text(11, 31, 11), "Press a key");
  EXPECT_EQ(program.display().keys_left(), 0u) << "one key taken";
  EXPECT_FALSE(program.screen().cursor().visible);
}

TEST(InputFieldTest, PressAKeyAfterTheRegionsLastRowScrollsIt) {
  testing::HeadlessMachine program;
  program.press(Key::Char('q'));
  Session session(program.machine());
  enter_work_region(session);
  // Row 23 is the region's last, so the prompt has no row below it. The region scrolls up by one:
  // the message moves to row 22 and the prompt stands on row 23.
  session.console.locate(23, 1);
  session.console.print("message");
  press_a_key(session);
  EXPECT_EQ(program.text(22, 1, 7), "message");
  EXPECT_EQ(program.text(23, 31, 11), "Press a key");
}

TEST(InputFieldTest, PressAKeyAndClearClearsTheRegion) {
  testing::HeadlessMachine program;
  program.press(Key::Char('q'));
  Session session(program.machine());
  session.console.view_print(6, 23);
  session.console.locate(8, 1);
  session.console.print("message");
  press_a_key_and_clear(session);
  // The message on row 8 and the prompt on row 9 must both be gone, and the cursor is back on row
  // 6, the top of the region set above.
  EXPECT_EQ(program.text(8, 1, 7), "       ");
  EXPECT_EQ(program.text(9, 31, 11), "           ");
  EXPECT_EQ(session.console.row(), 6);
}

}  // namespace
}  // namespace tovmu
