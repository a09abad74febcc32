/*
 * Prompts for a number, clamps it to the lines in use and moves the cursor and window there.
 */
#include "editor/go_to_line.h"

#include "editor/status_prompt.h"
#include "shell/number_format.h"
#include "support/text_helpers.h"

namespace tovmu {

void go_to_line(EditorState& state) {
  std::optional<std::string> answer = PromptText(state, "Go to line: ", "");
  RestoreStatusRow(state);
  if (!answer || answer->empty()) {
    return;
  }
  const int last = MaxOf(1, state.buffer.lines_in_use());
  state.set_cursor_line(MinOf(MaxOf(NumericValue(*answer), 1), last));
  state.set_cursor_col(1);
  state.window.KeepCursorVisible();
}

}  // namespace tovmu
