// F4: the next line that the save would change or that the door would not show as it was typed
// (files/saved_line_form.h holds the save's rules, which the save itself writes by): a line of
// ten leading blanks, which is left out; text past column 79, which is cut away; a control code
// that is saved as a blank; and, when the editor knows the database's fields, text past the
// record's width, where no field holds it. The cursor goes to where the problem starts and the
// status row says what it is, until the next key.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "editor/editor_state.h"
#include "editor/field_layout.h"

namespace tovmu {

enum class LineProblem : std::uint8_t {
  kLeftOut,     // ten leading blanks: the save leaves the line out
  kPastRecord,  // text past the record's width, up to column 79
  kBlanked,     // a control code the save writes as a blank
  kCut,         // text past column 79, which the save cuts away
};

struct ProblemAt {
  LineProblem problem = LineProblem::kLeftOut;
  int column = 0;  // where it starts: the first column of text or of the code
};

// The problems of one line, in the order of their columns, each kind once at most (at its
// first column); a line left out has that problem only. O(the line).
struct LineProblems {
  std::array<ProblemAt, 3> found{};
  int count = 0;
};
LineProblems ProblemsOf(std::string_view line, const FieldLayout& fields);

// What the status row says of a problem.
std::string ProblemNote(LineProblem problem, const FieldLayout& fields);
constexpr std::string_view kNoMoreProblems = "No more lines the save would change";

// F4. The cursor goes to the next problem in reading order: on the cursor's line right of the
// cursor, or on a later line, or at the cursor itself when the cursor was not put there by the
// F4 before (so the first F4 from line 1, column 1 finds a problem there too). Each problem of a
// line is a stop of its own. After the last one the status row says there are no more and the
// cursor stays. O(the lines it passes over).
void next_problem_line(EditorState& state);

}  // namespace tovmu
