// Ctrl-G: the number as typed answers are read, kept within the lines in use, and the window
// following the cursor there.
#include "editor/go_to_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.h"

namespace tovmu {
namespace {

using testing::EditorFixture;
using namespace keys;

TEST(GoToLineTest, TheNumberAndItsLimits) {
  struct Case {
    const char* answer;
    int line;
    int top_line;
  };
  const Case kCases[] = {
      {"40", 40, 17},   // below the window: on its bottom row
      {"900", 50, 27},  // past the end: the last line in use
      {"12ab", 12, 1},  // the number the answer starts with
      {" 3 0", 30, 7},  // blanks are skipped, as in every typed number
      {"7.6", 8, 1},    // rounded
      {"1", 1, 1},      //
  };
  for (const Case& c : kCases) {
    EditorFixture f(std::vector<std::string>(50, "product line"));
    f.start();
    f.put_cursor(5, 9);
    f.machine.type(c.answer).press(keys::kEnter);
    f.keys({kCtrlG});
    EXPECT_EQ(f.cursor_line(), c.line) << c.answer;
    EXPECT_EQ(f.cursor_col(), 1) << c.answer;
    EXPECT_EQ(f.params.topLine, c.top_line) << c.answer;
    EXPECT_EQ(f.machine.screen().cursor().row, 2 + c.line - c.top_line) << c.answer;
    EXPECT_EQ(
        f.machine.text(1, 1, 11),
        "L " + std::to_string(c.line) + std::string(8 - std::to_string(c.line).size(), ' ') + "C")
        << c.answer;
    EXPECT_EQ(f.machine.beeps(), 0) << c.answer;
  }
}

TEST(GoToLineTest, AnAnswerThatNamesNoLineIsRefusedAndTheEditorGoesOn) {
  for (const char* answer : {"abc", "0", "-5", "ab12", "0.4"}) {
    EditorFixture f(std::vector<std::string>(50, "product line"));
    f.start();
    f.put_cursor(5, 9);
    f.machine.type(answer).press(keys::kEnter);
    f.keys({kCtrlG});
    EXPECT_EQ(f.cursor_line(), 5) << answer;
    EXPECT_EQ(f.cursor_col(), 9) << answer;
    EXPECT_EQ(f.machine.beeps(), 1) << answer;
    EXPECT_EQ(f.machine.text(1, 27, 31), "Type a line number from 1 to 50") << answer;
    // Still editing: the next key works as always and the message goes.
    f.type("x");
    EXPECT_EQ(f.line(5), "product xline") << answer;
    EXPECT_EQ(f.machine.text(1, 35, 18), "Editing: STOCK.TXT") << answer;
  }
}

TEST(GoToLineTest, EscOrAnEmptyAnswerStaysAndWithoutTextItIsLineOne) {
  for (const char* answer : {"12\x1b", "\r"}) {
    EditorFixture f(std::vector<std::string>(50, "x"));
    f.start();
    f.put_cursor(5, 9);
    const std::string status = f.machine.row(1);
    for (const char* p = answer; *p != '\0'; ++p) {
      f.machine.press(Key::Char(static_cast<std::uint8_t>(*p)));
    }
    f.keys({kCtrlG});
    EXPECT_EQ(f.cursor_line(), 5);
    EXPECT_EQ(f.cursor_col(), 9);
    EXPECT_EQ(f.machine.row(1), status);
  }
  EditorFixture f({}, 120);
  f.start();
  f.put_cursor(60, 4);
  f.machine.type("30").press(keys::kEnter);
  f.keys({kCtrlG});
  EXPECT_EQ(f.cursor_line(), 1);
  EXPECT_EQ(f.cursor_col(), 1);
}

}  // namespace
}  // namespace tovmu
