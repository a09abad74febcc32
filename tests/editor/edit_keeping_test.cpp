// When the editor keeps a copy of its lines: the schedule on its own (2 seconds after the last
// change, at most 30 seconds after the first unkept one), and the editor's run on the headless
// display's clock with keys arriving at given times, the keeper noting when it was called and
// what the lines were. A key waiting when a copy is due goes first.
#include "editor/edit_keeping.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/edit_text.h"
#include "editor_fixture.h"
#include "platform/program_end.h"

namespace tovmu {
namespace {

using std::chrono::milliseconds;
using Time = KeepSchedule::Time;

TEST(KeepScheduleTest, ACopyIsDueTwoSecondsAfterTheLastChangeAndAtMostThirtyAfterTheFirst) {
  struct Case {
    const char* what;
    std::vector<int> changes_at_ms;  // one change at each
    int now_ms;
    std::optional<int> due_in_ms;
  };
  std::vector<int> every_second;
  for (int t = 0; t <= 40'000; t += 1000) {
    every_second.push_back(t);
  }
  const std::vector<Case> cases = {
      {"no change", {}, 5000, std::nullopt},
      {"one change", {1000}, 1000, 2000},
      {"one change, later", {1000}, 2500, 500},
      {"one change, overdue", {1000}, 9000, 0},
      {"a second change moves it", {1000, 2500}, 2500, 2000},
      {"keys every second: the first change decides", every_second, 29'000, 1000},
      {"keys every second: overdue", every_second, 40'000, 0},
  };
  for (const Case& c : cases) {
    KeepSchedule schedule;
    std::uint64_t changes = 0;
    for (int at : c.changes_at_ms) {
      schedule.observe(++changes, milliseconds(at));
    }
    std::optional<Time> due = schedule.due_in(milliseconds(c.now_ms));
    ASSERT_EQ(due.has_value(), c.due_in_ms.has_value()) << c.what;
    if (due) {
      EXPECT_EQ(*due, milliseconds(*c.due_in_ms)) << c.what;
    }
  }
}

TEST(KeepScheduleTest, AKeptTextIsDueAgainOnlyAfterItsNextChange) {
  KeepSchedule schedule(7);
  schedule.observe(7, milliseconds(100));
  EXPECT_FALSE(schedule.due_in(milliseconds(100)).has_value()) << "no change since the start";
  schedule.observe(8, milliseconds(200));
  schedule.kept();
  EXPECT_FALSE(schedule.unkept());
  EXPECT_FALSE(schedule.due_in(milliseconds(60'000)).has_value());
  schedule.observe(9, milliseconds(61'000));
  EXPECT_EQ(schedule.due_in(milliseconds(61'000)), Time(std::chrono::seconds(2)));
}

// The editor's whole run with the keys arriving on the display's clock; each copy is the time
// it was written and line 1 as it was.
struct KeptCopy {
  Time at;
  std::string line;
  bool operator==(const KeptCopy&) const = default;
};

class EditorKeepingTest : public ::testing::Test {
 protected:
  std::vector<KeptCopy> Run() {
    std::vector<KeptCopy> copies;
    EditorSession session(editor_.video, editor_.console, editor_.lines, editor_.params,
                          editor_.file_name);
    session.set_keeper([this, &copies] {
      copies.push_back({editor_.machine.display().now(), std::string(editor_.lines[1])});
      return std::string();
    });
    session.run();
    return copies;
  }
  void arrive(int at_ms, std::u32string_view characters) {
    editor_.machine.display().arrive(milliseconds(at_ms), characters);
  }

  testing::EditorFixture editor_{{"text"}};
};

TEST_F(EditorKeepingTest, ThePauseAfterTheKeysWritesOneCopyAndEscWithoutAChangeNone) {
  arrive(0, U"a");
  arrive(500, U"b");
  arrive(10'000, U"\x1b");
  EXPECT_EQ(Run(), (std::vector<KeptCopy>{{milliseconds(2500), "abtext"}}));
}

TEST_F(EditorKeepingTest, EscRightAfterAChangeWritesTheCopyAtOnce) {
  arrive(0, U"a");
  arrive(300, U"\x1b");
  // The Esc is told from an Alt key after the decoder's delay, then ends the call.
  std::vector<KeptCopy> copies = Run();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_LT(copies[0].at, milliseconds(2000));
  EXPECT_EQ(copies[0].line, "atext");
}

TEST_F(EditorKeepingTest, NoChangeNoCopy) {
  arrive(0, U"\x1b[C");  // Right: moves, changes nothing
  arrive(5000, U"\x1b");
  EXPECT_TRUE(Run().empty());
}

// Keys every 700 ms: no pause of 2 seconds, so the copy comes 30 seconds after the first change,
// and two keys that arrive together just then are both in it: it waited for them. One more key
// later, and a pause, gives one more copy; the Esc after it changes nothing and writes none.
TEST_F(EditorKeepingTest, KeysThatGoOnGetACopyEveryThirtySecondsAfterTheKeysWaiting) {
  std::u32string typed;
  int at = 0;
  for (; at < 30'000; at += 700) {
    arrive(at, U"x");
    typed += U'x';
  }
  arrive(30'000, U"yz");
  arrive(31'000, U"w");
  arrive(40'000, U"\x1b");
  std::string xs(typed.size(), 'x');
  EXPECT_EQ(Run(), (std::vector<KeptCopy>{{milliseconds(30'000), xs + "yztext"},
                                          {milliseconds(33'000), xs + "yzwtext"}}))
      << "the second 2 seconds after the w, the last change";
}

TEST_F(EditorKeepingTest, EditTextHandsItsKeeperToTheSession) {
  arrive(0, U"q");
  arrive(5000, U"\x1b");
  int calls = 0;
  std::string key_text;
  int action = 0;
  EditText(editor_.video, editor_.console, editor_.lines, key_text, action, editor_.params,
           editor_.file_name, [&calls] {
             ++calls;
             return std::string();
           });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(editor_.lines[1], "qtext");
}

// A copy that fails is said on the status line, and the edit goes on. (The run ends when the
// script does, before an Esc would put the caller's screen back.)
TEST_F(EditorKeepingTest, AFailedCopyIsShownOnTheStatusLine) {
  arrive(0, U"a");
  EditorSession session(editor_.video, editor_.console, editor_.lines, editor_.params,
                        editor_.file_name);
  int calls = 0;
  session.set_keeper([&calls] {
    ++calls;
    return std::string("No recovery copy: disk full");
  });
  EXPECT_THROW(session.run(), ScriptExhausted);
  EXPECT_EQ(calls, 1) << "a failed copy is tried again at the next change, not in a loop";
  EXPECT_EQ(editor_.machine.text(1, 27, 27), "No recovery copy: disk full");
}

}  // namespace
}  // namespace tovmu
