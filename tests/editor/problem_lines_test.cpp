// F4: which lines it stops at and where, what the status row says of each, the end of the
// problems, the fields' part (only with a layout), and the window following the cursor.
#include "editor/problem_lines.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "editor_fixture.h"

namespace tovmu {
namespace {

using testing::EditorFixture;

// Fields of 20, 30 and 9 columns: a record of 59.
const FieldLayout kFields({20, 30, 9}, "Maker               Item                          Price");

// A line of parts, each some blanks and then a text. Built by appending: GCC 12 at -O3 takes
// `"text" + std::string(...)` for an overlapping copy (a -Wrestrict false positive).
std::string Text(std::initializer_list<std::pair<int, std::string_view>> parts) {
  std::string line;
  for (auto [blanks, text] : parts) {
    line.append(static_cast<std::size_t>(blanks), ' ');
    line += text;
  }
  return line;
}
std::string Text(int blanks, std::string_view text) {
  return Text({{blanks, text}});
}

struct Stop {
  LineProblem problem;
  int column;
  bool operator==(const Stop&) const = default;
};

std::vector<Stop> Stops(const LineProblems& problems) {
  std::vector<Stop> stops;
  stops.reserve(static_cast<std::size_t>(problems.count));
  for (int i = 0; i < problems.count; ++i) {
    stops.push_back({problems.found[static_cast<std::size_t>(i)].problem,
                     problems.found[static_cast<std::size_t>(i)].column});
  }
  return stops;
}

void PrintTo(const Stop& stop, std::ostream* out) {
  *out << "{" << static_cast<int>(stop.problem) << " at " << stop.column << "}";
}

TEST(ProblemsOfTest, WhatEachLineHoldsInColumnOrder) {
  using enum LineProblem;
  struct Case {
    const char* name;
    std::string line;
    std::vector<Stop> with_fields;
    std::vector<Stop> without_fields;
  };
  const Case kCases[] = {
      {"a record within its width", "Acme  Widget  9.99", {}, {}},
      {"empty", "", {}, {}},
      {"blanks only, past column 79 too", std::string(120, ' '), {}, {}},
      {"nine leading blanks are saved", Text(9, "x"), {}, {}},
      {"ten leading blanks", Text(10, "x"), {{kLeftOut, 11}}, {{kLeftOut, 11}}},
      {"ten leading blanks with text only past 79",
       Text(85, "x"),
       {{kLeftOut, 86}},
       {{kLeftOut, 86}}},
      {"a CR among the first ten makes them blanks",
       Text({{0, "\r"}, {9, "x"}}),
       {{kLeftOut, 11}},
       {{kLeftOut, 11}}},
      {"left out says nothing more",
       Text({{10, "x\r"}, {70, "y"}}),
       {{kLeftOut, 11}},
       {{kLeftOut, 11}}},
      {"text past the record's width", Text({{0, "Acme"}, {55, "x"}}), {{kPastRecord, 60}}, {}},
      {"text up to the record's width", Text({{0, "Acme"}, {54, "x"}}), {}, {}},
      {"blanks past the record's width", Text({{0, "Acme"}, {70, ""}}), {}, {}},
      {"a code saved as blank, not counted as text past the record",
       Text({{0, "Acme"}, {60, "\x1a"}}),
       {{kBlanked, 65}},
       {{kBlanked, 65}}},
      {"a line feed", "ab\ncd", {{kBlanked, 3}}, {{kBlanked, 3}}},
      {"text cut past column 79", Text({{0, "Acme"}, {75, "y"}}), {{kCut, 80}}, {{kCut, 80}}},
      {"text up to 79 and past it",
       Text({{0, "Acme"}, {74, "xy"}}),
       {{kPastRecord, 79}, {kCut, 80}},
       {{kCut, 80}}},
      {"blanks past column 79 are no loss", Text({{0, "Acme"}, {100, ""}}), {}, {}},
      {"each kind once, by its first column",
       Text({{0, "a\rb\rc"}, {60, "pq"}, {20, "zz"}}),
       {{kBlanked, 2}, {kPastRecord, 66}, {kCut, 88}},
       {{kBlanked, 2}, {kCut, 88}}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(Stops(ProblemsOf(c.line, kFields)), c.with_fields) << c.name;
    EXPECT_EQ(Stops(ProblemsOf(c.line, FieldLayout())), c.without_fields) << c.name;
  }
}

// One line of each problem, and good lines between them; F4 from the top stops at each in
// turn, says which, and at the end says there are no more and stays.
TEST(NextProblemTest, StopsAtEachProblemOfAFileInTurn) {
  const std::vector<std::string> kText = {
      "Acme                Widget                        9.99",
      Text(10, "Indented too far"),
      "Acme                Gadget                        4.50     note",
      "Acme\rBolt",
      Text({{0, "Acme"}, {90, "cut"}}),
      "Zeta                Last                          1.00",
  };
  EditorFixture f(kText, 30);
  f.start();
  f.session->set_fields(kFields);
  struct Expected {
    int line;
    int column;
    std::string note;
  };
  const Expected kStops[] = {
      {2, 11, "10 leading blanks: the save leaves this line out"},
      {3, 60, "Text past the record's width of 59 columns"},
      {4, 5, "Control code: the save writes a blank for it"},
      {5, 95, "Past column 79: the save cuts this text off"},
      {5, 95, std::string(kNoMoreProblems)},
      {5, 95, std::string(kNoMoreProblems)},
  };
  for (const Expected& stop : kStops) {
    f.keys({keys::kF4});
    EXPECT_EQ(f.cursor_line(), stop.line) << stop.note;
    EXPECT_EQ(f.cursor_col(), stop.column) << stop.note;
    EXPECT_EQ(f.machine.text(1, 27, static_cast<int>(stop.note.size())), stop.note);
    EXPECT_EQ(f.machine.text(1, 27 + static_cast<int>(stop.note.size()), 1), " ")
        << "nothing of a longer note before stays";
  }
  EXPECT_GT(f.params.firstCol, 1) << "the window followed the cursor to column 95";
  EXPECT_EQ(f.machine.beeps(), 0);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(f.line(k), kText[static_cast<std::size_t>(k - 1)]) << "F4 changes no line";
  }
}

TEST(NextProblemTest, WithoutFieldsTextPastTheRecordIsNoProblem) {
  EditorFixture f({Text({{0, "Acme"}, {66, "x"}}), "ab\rc"}, 30);
  f.start();
  f.keys({keys::kF4});
  EXPECT_EQ(f.cursor_line(), 2);
  EXPECT_EQ(f.cursor_col(), 3);
}

TEST(NextProblemTest, FindsAProblemAtTheCursorUnlessTheF4BeforePutItThere) {
  EditorFixture f({"\x1a"
                   "abc",
                   "fine", "ab\x1a"},
                  30);
  f.start();
  f.keys({keys::kF4});
  EXPECT_EQ(f.cursor_line(), 1) << "the first F4 finds the problem under the cursor";
  EXPECT_EQ(f.cursor_col(), 1);
  f.keys({keys::kF4});
  EXPECT_EQ(f.cursor_line(), 3) << "the next one goes on";
  EXPECT_EQ(f.cursor_col(), 3);
  // From the right of a problem on the cursor's line, that one is passed.
  f.put_cursor(1, 2);
  f.keys({keys::kF4});
  EXPECT_EQ(f.cursor_line(), 3);
}

}  // namespace
}  // namespace tovmu
