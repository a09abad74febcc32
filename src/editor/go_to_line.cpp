#include "editor/go_to_line.h"

#include <string>
#include <string_view>

#include "editor/status_prompt.h"
#include "files/number_format.h"
#include "support/text_helpers.h"

namespace tovmu {
namespace {

bool AllBlank(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

}  // namespace

void go_to_line(EditorState& state) {
  std::optional<std::string> answer = PromptText(state, "Go to line: ", "");
  RestoreStatusRow(state);
  if (!answer || AllBlank(*answer)) {
    return;
  }
  const int last = MaxOf(1, state.buffer.lines_in_use());
  const int line = NumericValue(*answer);
  if (line < 1) {
    // No line 0 or below, and an answer that is no number is none: the cursor stays.
    state.console.beep();
    state.status.show_message("Type a line number from 1 to " + std::to_string(last));
    return;
  }
  state.set_cursor_line(MinOf(line, last));
  state.set_cursor_col(1);
  state.window.KeepCursorVisible();
}

}  // namespace tovmu
