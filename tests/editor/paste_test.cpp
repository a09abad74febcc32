// A bracketed paste in the editor: its text goes in as typed, line ends as Enter, as one step
// for Ctrl-Z, and never as keys (no Esc, no Ctrl-code commands); bracketed paste is on only
// while the editor reads its keys. At the editor's prompts a paste fills the text and never
// answers. The input arrives on the headless display's clock, decoded as the terminal's is.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "editor/editor_fixture.h"
#include "harness/headless_display.h"

namespace tovmu::testing {
namespace {

using std::chrono::milliseconds;

struct Outcome {
  bool ended = false;  // an Esc ended the edit
  std::vector<std::string> text;
  int cursor_line = 0;
  int cursor_col = 0;
  bool paste_on_after = true;
  int paste_switches = 0;
};

// Runs a call of the editor on `text` with the input arriving as given; the edit ends where
// the input runs out, or at an Esc.
Outcome Edit(const std::vector<std::string>& text, const std::vector<Arrival>& arrivals,
             int lines_shown = 4) {
  EditorFixture f(text);
  f.arrive(arrivals);
  Outcome outcome;
  outcome.ended = f.run();
  for (int k = 1; k <= lines_shown; ++k) {
    outcome.text.emplace_back(f.line(k));
  }
  outcome.cursor_line = f.cursor_line();
  outcome.cursor_col = f.cursor_col();
  outcome.paste_on_after = f.machine.display().bracketed_paste();
  outcome.paste_switches = f.machine.display().paste_switches();
  return outcome;
}

constexpr char32_t kPasteStart[] = U"\x1b[200~";
constexpr char32_t kPasteEnd[] = U"\x1b[201~";

std::u32string Pasted(std::u32string_view text) {
  return kPasteStart + std::u32string(text) + kPasteEnd;
}

const std::vector<std::string> kText = {"abc", "def"};

TEST(PasteTest, APasteIsTypedTextWithLineEndsAsEnter) {
  // Commas, a Tab (to the next tab stop, 4 wide), an Esc, Ctrl-Y and Ctrl-N among the lines:
  // none of them acts; the text splits where the line ends are, as typing Enter splits it.
  const Outcome outcome =
      Edit(kText, {{milliseconds(0), Pasted(U"1,2\tx\r\n\x1b\x19y,\x0ez\rlast ")}});
  EXPECT_FALSE(outcome.ended) << "the Esc in the paste is no Esc";
  EXPECT_EQ(outcome.text, (std::vector<std::string>{"1,2 x", "y,z", "last abc", "def"}));
  EXPECT_EQ(outcome.cursor_line, 3);
  EXPECT_EQ(outcome.cursor_col, 6);
}

TEST(PasteTest, OneCtrlZTakesTheWholePasteBack) {
  struct Case {
    const char* name;
    std::vector<Arrival> arrivals;
    std::vector<std::string> text;
  };
  const Case kCases[] = {
      {"the paste, then Ctrl-Z",
       {{milliseconds(0), Pasted(U"one,\r\ntwo\tthree\r\n")}, {milliseconds(100), U"\x1a"}},
       {"abc", "def", "", ""}},
      {"typing before it stays",
       {{milliseconds(0), U"q"},
        {milliseconds(100), Pasted(U"one\r\ntwo")},
        {milliseconds(200), U"\x1a"}},
       {"qabc", "def", "", ""}},
      {"two pastes are two steps",
       {{milliseconds(0), Pasted(U"one\r\n")},
        {milliseconds(100), Pasted(U"two\r\n")},
        {milliseconds(200), U"\x1a"}},
       {"one", "abc", "def", ""}},
      {"typing after it is a step of its own",
       {{milliseconds(0), Pasted(U"one ")},
        {milliseconds(100), U"q"},
        {milliseconds(200), U"\x1a"}},
       {"one abc", "def", "", ""}},
      {"Ctrl-R makes it again",
       {{milliseconds(0), Pasted(U"one\r\ntwo ")},
        {milliseconds(100), U"\x1a"},
        {milliseconds(200), U"\x12"}},
       {"one", "two abc", "def", ""}},
  };
  for (const Case& c : kCases) {
    const Outcome outcome = Edit(kText, c.arrivals);
    EXPECT_FALSE(outcome.ended) << c.name;
    EXPECT_EQ(outcome.text, c.text) << c.name;
  }
}

TEST(PasteTest, BracketedPasteIsOnOnlyWhileTheEditorReadsItsKeys) {
  // Ended by Esc, and ended by the input running out (an end that unwinds the call).
  for (const char32_t* input : {U"x\x1b", U"x"}) {
    const Outcome outcome = Edit(kText, {{milliseconds(0), input}});
    EXPECT_EQ(outcome.paste_switches, 2) << "on, then off";
    EXPECT_FALSE(outcome.paste_on_after);
  }
}

TEST(PasteTest, AtTheFindPromptAPasteFillsTheTextAndNeverAnswers) {
  // Ctrl-F, a paste whose line end and Tab are left out, then Enter typed.
  const Outcome outcome = Edit({"abc", "xx de", "def"}, {{milliseconds(0), U"\x06"},
                                                         {milliseconds(100), Pasted(U"d\r\n\te")},
                                                         {milliseconds(200), U"\r"},
                                                         {milliseconds(300), U"\x1b"}});
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.cursor_line, 2);
  EXPECT_EQ(outcome.cursor_col, 4);
  EXPECT_EQ(outcome.text, (std::vector<std::string>{"abc", "xx de", "def", ""}));
}

TEST(PasteTest, TheReplaceQuestionIgnoresAPaste) {
  // Alt-R "b" with "B": the question is asked at the first b; a pasted "a" (All) is ignored,
  // the typed "n" skips it and Esc stops.
  const Outcome outcome = Edit({"abc", "bb"},
                               {{milliseconds(0), U"\x1br"},
                                {milliseconds(100), U"b\r"},
                                {milliseconds(200), U"B\r"},
                                {milliseconds(300), Pasted(U"a")},
                                {milliseconds(400), U"y"},
                                {milliseconds(500), U"n"},
                                {milliseconds(600), U"\x1b"}},
                               2);
  EXPECT_FALSE(outcome.ended);
  EXPECT_EQ(outcome.text, (std::vector<std::string>{"aBc", "bb"}));
}

}  // namespace
}  // namespace tovmu::testing
