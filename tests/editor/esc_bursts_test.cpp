// Esc in the editor however the keys arrive: an Esc and a letter in one burst are Alt only for
// the Alt keys the editor uses, and an Esc typed while the help window's effect or the Ctrl-Y
// highlight holds the program is told from the next letter by its time. The input arrives on
// the headless display's clock, decoded as the terminal display decodes it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "editor/editor_fixture.h"
#include "editor/key_dispatch.h"
#include "harness/headless_display.h"

namespace tovmu::testing {
namespace {

using std::chrono::milliseconds;

struct Outcome {
  bool ended = false;       // an Esc ended the edit
  bool help_shown = false;  // the help window's effects ran
  std::vector<std::string> text;
  std::vector<Key> after;  // what a reader after the editor gets
};

Outcome Edit(const std::vector<std::string>& text, const std::vector<Arrival>& arrivals) {
  EditorFixture f(text);
  f.arrive(arrivals);
  Outcome outcome;
  outcome.ended = f.run();
  try {
    while (outcome.ended) {
      outcome.after.push_back(f.console.wait_key());
    }
  } catch (const ScriptExhausted&) {
  }
  outcome.help_shown = f.machine.display().frames() > 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    outcome.text.emplace_back(f.line(static_cast<int>(k) + 1));
  }
  return outcome;
}

// How long the help window's opening effects take on the display's clock: the help opened by
// Alt-H waits for its first key once they are over.
milliseconds HelpOpeningTime() {
  EditorFixture f({"abc"});
  f.machine.display().arrive(milliseconds(0), U"\x1bh");
  EditorSession session(f.video, f.console, f.lines, f.params, f.file_name,
                        [] { return std::size_t{1} << 30; });
  EXPECT_THROW(session.run(), ScriptExhausted);
  EXPECT_GT(f.machine.display().frames(), 0);
  return std::chrono::duration_cast<milliseconds>(f.machine.display().now());
}

TEST(EscBurstsTest, AnEscAndALetterAreAltOnlyWhereTheEditorUsesThatAltKey) {
  struct Case {
    const char* name;
    std::vector<Arrival> arrivals;
    Outcome expected;
  };
  const Case kCases[] = {
      {"Esc, n, Enter in one burst: Esc, and the rest is left",
       {{milliseconds(0), U"\x1bn\r"}},
       {true, false, {"abc"}, {Key::Char('n'), keys::kEnter}}},
      {"Esc and n typed apart",
       {{milliseconds(0), U"\x1b"}, {milliseconds(80), U"n"}},
       {true, false, {"abc"}, {Key::Char('n')}}},
      {"Esc, h in one burst opens the help",
       {{milliseconds(0), U"\x1bh"}, {milliseconds(2000), U"\x1b"}, {milliseconds(3000), U"\x1b"}},
       {true, true, {"abc"}, {}}},
      {"Esc and h typed apart: Esc, then h",
       {{milliseconds(0), U"\x1b"}, {milliseconds(30), U"h"}},
       {true, false, {"abc"}, {Key::Char('h')}}},
      {"a letter, then Esc and x in one burst",
       {{milliseconds(0), U"q\x1bx"}},
       {true, false, {"qabc"}, {Key::Char('x')}}},
  };
  for (const Case& c : kCases) {
    Outcome outcome = Edit({"abc"}, c.arrivals);
    EXPECT_EQ(outcome.ended, c.expected.ended) << c.name;
    EXPECT_EQ(outcome.help_shown, c.expected.help_shown) << c.name;
    EXPECT_EQ(outcome.text, c.expected.text) << c.name;
    EXPECT_EQ(outcome.after, c.expected.after) << c.name;
  }
}

TEST(EscBurstsTest, AnEscTypedWhileTheHelpOpensClosesItAndTheNextLetterIsTyped) {
  const milliseconds opening = HelpOpeningTime();
  ASSERT_GT(opening, milliseconds(150)) << "room for an Esc and a letter apart inside it";
  const milliseconds esc_at = opening / 4;
  const milliseconds letter_at = opening / 2;
  struct Case {
    const char* name;
    std::vector<Arrival> arrivals;
    std::string line;
    bool ended;  // the last Esc ended the edit, not the help
  };
  const Case kCases[] = {
      {"Esc, then the letter, both during the effect",
       {{milliseconds(0), U"\x1bh"}, {esc_at, U"\x1b"}, {letter_at, U"x"}},
       "xabc",
       true},
      {"Esc and the letter in one burst during the effect: an Alt key, ignored by the help",
       {{milliseconds(0), U"\x1bh"}, {esc_at, U"\x1bx"}},
       "abc",
       false},
      {"Esc during the effect, h after it: h is typed, not the help again",
       {{milliseconds(0), U"\x1bh"}, {esc_at, U"\x1b"}, {opening + milliseconds(40), U"h"}},
       "habc",
       true},
  };
  for (const Case& c : kCases) {
    std::vector<Arrival> arrivals = c.arrivals;
    arrivals.push_back({opening * 10, U"\x1b"});  // ends the edit, or the help
    Outcome outcome = Edit({"abc"}, arrivals);
    EXPECT_TRUE(outcome.help_shown) << c.name;
    EXPECT_EQ(outcome.text, std::vector<std::string>{c.line}) << c.name;
    EXPECT_EQ(outcome.ended, c.ended) << c.name;
    EXPECT_TRUE(outcome.after.empty()) << c.name;
  }
}

TEST(EscBurstsTest, KeysTypedDuringTheCtrlYHighlightKeepTheirTimes) {
  // Ctrl-Y holds the doomed row highlighted for one clock tick (about 55 ms): what arrives
  // meanwhile is decoded after it, by the times it arrived at.
  struct Case {
    const char* name;
    std::vector<Arrival> arrivals;
    Outcome expected;
  };
  const Case kCases[] = {
      {"Esc and h apart: Esc, then h",
       {{milliseconds(0), U"\x19"}, {milliseconds(10), U"\x1b"}, {milliseconds(45), U"h"}},
       {true, false, {"def", ""}, {Key::Char('h')}}},
      {"Esc and h in one burst: the help",
       {{milliseconds(0), U"\x19"},
        {milliseconds(10), U"\x1b"},
        {milliseconds(20), U"h"},
        {milliseconds(2000), U"\x1b"},
        {milliseconds(3000), U"\x1b"}},
       {true, true, {"def", ""}, {}}},
  };
  for (const Case& c : kCases) {
    Outcome outcome = Edit({"abc", "def"}, c.arrivals);
    EXPECT_EQ(outcome.ended, c.expected.ended) << c.name;
    EXPECT_EQ(outcome.help_shown, c.expected.help_shown) << c.name;
    EXPECT_EQ(outcome.text, c.expected.text) << c.name;
    EXPECT_EQ(outcome.after, c.expected.after) << c.name;
  }
}

}  // namespace
}  // namespace tovmu::testing
