#include "editor/problem_lines.h"

#include <algorithm>
#include <string>

#include "files/saved_line_form.h"

namespace tovmu {
namespace {

// The first column from `first` to `last` (1-based, as far as the line has them) holding text:
// a character that is no blank and is not written as one; 0 when there is none.
int FirstTextColumn(std::string_view line, int first, int last) {
  const int end = std::min(last, static_cast<int>(line.size()));
  for (int column = first; column <= end; ++column) {
    const char c = line[static_cast<std::size_t>(column - 1)];
    if (c != ' ' && !IsSavedAsBlank(c)) {
      return column;
    }
  }
  return 0;
}

// Adds a problem found at `column` (none when 0), keeping the problems in column order. Three
// at most: an insertion by hand, where std::sort made GCC at -O2 warn of bounds it never reaches.
void Add(LineProblems& problems, LineProblem problem, int column) {
  if (column == 0) {
    return;
  }
  auto k = static_cast<std::size_t>(problems.count++);
  for (; k > 0 && problems.found[k - 1].column > column; --k) {
    problems.found[k] = problems.found[k - 1];
  }
  problems.found[k] = {problem, column};
}

}  // namespace

LineProblems ProblemsOf(std::string_view line, const FieldLayout& fields) {
  LineProblems problems;
  const SavedLineLoss loss = SavedLineLossOf(line);
  if (loss.left_out) {
    Add(problems, LineProblem::kLeftOut, loss.text_column);
    return problems;
  }
  if (fields.known() && fields.record_width() < kSavedLineLength) {
    Add(problems, LineProblem::kPastRecord,
        FirstTextColumn(line, fields.record_width() + 1, kSavedLineLength));
  }
  Add(problems, LineProblem::kBlanked, loss.blanked_column);
  Add(problems, LineProblem::kCut, loss.cut_column);
  return problems;
}

std::string ProblemNote(LineProblem problem, const FieldLayout& fields) {
  switch (problem) {
    case LineProblem::kLeftOut:
      return std::to_string(kBlankPrefix) + " leading blanks: the save leaves this line out";
    case LineProblem::kPastRecord:
      return "Text past the record's width of " + std::to_string(fields.record_width()) +
             " columns";
    case LineProblem::kBlanked:
      return "Control code: the save writes a blank for it";
    case LineProblem::kCut:
      return "Past column " + std::to_string(kSavedLineLength) + ": the save cuts this text off";
  }
  return {};
}

void next_problem_line(EditorState& state) {
  const EditorParams& p = state.params;
  const CursorPlace cursor{p.cursorLine, p.cursorCol};
  // A problem at the cursor counts unless the F4 before put the cursor there.
  const int from_column = cursor == state.problem_place ? p.cursorCol + 1 : p.cursorCol;
  for (int k = p.cursorLine; k <= state.buffer.lines_in_use(); ++k) {
    const LineProblems problems = ProblemsOf(state.buffer.line(k), state.fields);
    for (int i = 0; i < problems.count; ++i) {
      const ProblemAt& at = problems.found[static_cast<std::size_t>(i)];
      if (k == p.cursorLine && at.column < from_column) {
        continue;
      }
      state.set_cursor_line(k);
      state.set_cursor_col(at.column);
      state.problem_place = {p.cursorLine, p.cursorCol};
      state.window.KeepCursorVisible();
      state.status.show_message(ProblemNote(at.problem, state.fields));
      return;
    }
  }
  state.status.show_message(kNoMoreProblems);
}

}  // namespace tovmu
