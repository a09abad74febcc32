// Alt-R: the answers, a stop half-way, the typing limit, a replacement that holds the search
// text, what the operator sees at the question, and the whole replace as one undo step.
#include "editor/replace_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_fixture.h"
#include "harness/headless_display.h"

namespace tovmu {
namespace {

using testing::EditorFixture;
using namespace keys;

std::string Message(const EditorFixture& f) {
  std::string text = f.machine.text(1, 27, 54);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(ReplaceTest, TheAnswers) {
  struct Case {
    const char* name;
    const char* find;
    const char* with;
    const char* answers;  // E is Esc
    std::vector<std::string> lines;
    const char* message;
  };
  const std::vector<std::string> kText = {"cat dog cat", "no pets", "CAT", "cats"};
  const Case kCases[] = {
      {"yes to each",
       "cat",
       "cow",
       "yyyy",
       {"cow dog cow", "no pets", "cow", "cows"},
       "4 replaced"},
      {"no, yes, no, yes",
       "cat",
       "cow",
       "nyNY",
       {"cat dog cow", "no pets", "CAT", "cows"},
       "2 replaced"},
      {"all from the second on",
       "cat",
       "cow",
       "na",
       {"cat dog cow", "no pets", "cow", "cows"},
       "3 replaced"},
      {"Esc half-way keeps what was done",
       "cat",
       "cow",
       "yyE",
       {"cow dog cow", "no pets", "CAT", "cats"},
       "2 replaced"},
      {"other keys wait for an answer",
       "cat",
       "cow",
       "xq\ra",
       {"cow dog cow", "no pets", "cow", "cows"},
       "4 replaced"},
      {"the replacement holds the search text",
       "cat",
       "catcat",
       "a",
       {"catcat dog catcat", "no pets", "catcat", "catcats"},
       "4 replaced"},
      {"an empty replacement deletes",
       "cat ",
       "",
       "a",
       {"dog cat", "no pets", "CAT", "cats"},
       "1 replaced"},
      {"not found", "bird", "cow", "", kText, "Not found"},
  };
  for (const Case& c : kCases) {
    EditorFixture f(kText);
    f.start();
    const int beeps = f.machine.beeps();
    f.replace(c.find, c.with, c.answers);
    for (std::size_t k = 0; k < c.lines.size(); ++k) {
      EXPECT_EQ(f.line(static_cast<int>(k) + 1), c.lines[k]) << c.name << ", line " << k + 1;
    }
    EXPECT_EQ(Message(f), c.message) << c.name;
    EXPECT_EQ(f.machine.beeps() - beeps, std::string(c.message) == "Not found" ? 1 : 0) << c.name;
    EXPECT_EQ(f.machine.display().keys_left(), 0u) << c.name;
    // The window shows the lines as they now are.
    EXPECT_EQ(f.machine.text(2, 1, static_cast<int>(f.line(1).size())), f.line(1)) << c.name;
  }
}

TEST(ReplaceTest, FromTheCursorOn) {
  EditorFixture f({"cat 1", "cat 2", "cat 3"});
  f.start();
  f.put_cursor(2, 1);
  f.replace("cat", "dog", "a");
  EXPECT_EQ(f.line(1), "cat 1");
  EXPECT_EQ(f.line(2), "dog 2");
  EXPECT_EQ(f.line(3), "dog 3");
}

TEST(ReplaceTest, AReplacementPastTheTypingLimitIsSkipped) {
  const std::string full(248, 'x');
  // 248 + "ab" becomes 248 + "abcdefgh", 256 characters: allowed; one more is not.
  EditorFixture f({full + "ab", full + "abc", std::string(300, 'y') + "ab", "ab"});
  f.start();
  f.replace("ab", "abcdefgh", "a");
  EXPECT_EQ(f.line(1), full + "abcdefgh");
  EXPECT_EQ(f.line(2), full + "abc");  // 257 characters: skipped
  // A line already past the limit (made by a join) is skipped too when it would grow...
  EXPECT_EQ(f.line(3), std::string(300, 'y') + "ab");
  EXPECT_EQ(f.line(4), "abcdefgh");
  EXPECT_EQ(Message(f), "2 replaced, 2 skipped (line too long)");
  // ... but not when it does not.
  EditorFixture g({std::string(300, 'y') + "abc"});
  g.start();
  g.replace("abc", "z", "y");
  EXPECT_EQ(g.line(1), std::string(300, 'y') + "z");
}

TEST(ReplaceTest, TheQuestionShowsTheMatchHighlighted) {
  std::vector<std::string> text(40, "filler");
  text[29] = std::string(90, '-') + "old text";  // line 30, the match at column 91
  EditorFixture f(text);
  f.start();
  f.machine.type("OLD").press(keys::kEnter).type("new").press(keys::kEnter);
  // The script ends at the question, so the screen is as the operator sees it there.
  EXPECT_THROW(f.keys({kAltR}), ScriptExhausted);
  EXPECT_EQ(f.machine.row(1), std::string(kReplaceQuestion) + std::string(54, ' '));
  EXPECT_EQ(f.cursor_line(), 30);
  EXPECT_EQ(f.cursor_col(), 91);
  EXPECT_EQ(f.params.topLine, 7);
  EXPECT_EQ(f.params.firstCol, 12);
  const CursorState& cursor = f.machine.screen().cursor();
  EXPECT_EQ(cursor.row, 25);
  EXPECT_EQ(cursor.column, 80);
  EXPECT_EQ(f.machine.text(25, 77, 4), "---o");
  EXPECT_EQ(f.machine.attributes(25, 79, 2), "\x17\x70");
}

TEST(ReplaceTest, EscAtAPromptChangesNothing) {
  for (const char* keys_typed : {"cat\x1b", "cat\rcow\x1b"}) {
    EditorFixture f({"cat"});
    f.start();
    const std::string status = f.machine.row(1);
    for (const char* p = keys_typed; *p != '\0'; ++p) {
      f.machine.press(Key::Char(static_cast<std::uint8_t>(*p)));
    }
    f.keys({kAltR});
    EXPECT_EQ(f.line(1), "cat");
    EXPECT_EQ(f.machine.row(1), status);
    EXPECT_EQ(f.session->state().history.steps(), 0);
  }
}

// The second Alt-R offers the last texts: what is typed replaces them, Enter takes them.
TEST(ReplaceTest, TheOfferedTextsAreReplacedByTypingAndTakenByEnter) {
  struct Case {
    const char* name;
    const char* find;  // typed at "Replace: " ("" takes the offered "RAM")
    const char* with;  // typed at "With: " ("" takes the offered "64K")
    std::vector<std::string> text;
  };
  const Case kCases[] = {
      {"both replaced by typing", "ROM", "1 MB", {"64K RAM", "1 MB"}},
      {"both taken as offered", "", "", {"64K 64K", "ROM"}},
      {"the search taken, the replacement typed", "", "1 MB", {"64K 1 MB", "ROM"}},
  };
  for (const Case& c : kCases) {
    EditorFixture f({"RAM RAM", "ROM"});
    f.start();
    f.replace("RAM", "64K", "YN");  // the first RAM only: "64K RAM"
    ASSERT_EQ(f.line(1), "64K RAM") << c.name;
    f.put_cursor(1, 1);
    f.replace(c.find, c.with, "A");
    EXPECT_EQ(f.line(1), c.text[0]) << c.name;
    EXPECT_EQ(f.line(2), c.text[1]) << c.name;
  }
}

TEST(ReplaceTest, TheWholeReplaceIsOneUndoStep) {
  EditorFixture f({"cat", "x", "cat cat"});
  f.start();
  f.put_cursor(2, 1);
  f.replace("cat", "dog", "ya");
  EXPECT_EQ(f.line(3), "dog dog");
  f.keys({kCtrlZ});
  EXPECT_EQ(f.line(1), "cat");
  EXPECT_EQ(f.line(3), "cat cat");
  EXPECT_EQ(f.cursor_line(), 2);  // where the replace began
  EXPECT_EQ(f.cursor_col(), 1);
  f.keys({kCtrlR});
  EXPECT_EQ(f.line(3), "dog dog");
  // The prompts offer the last texts again.
  f.machine.press(keys::kEnter).press(keys::kEnter).press(Key::Char('a'));
  f.put_cursor(1, 1);
  f.keys({kAltR});
  EXPECT_EQ(f.line(1), "dog");
}

}  // namespace
}  // namespace tovmu
