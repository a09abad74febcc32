#include "editor/clipboard_keys.h"

#include "support/text_helpers.h"

namespace tovmu {

void copy_line(EditorState& state) {
  EditorParams& p = state.params;
  if (p.cursorLine > state.buffer.lines_in_use()) {
    return;
  }
  const CursorPlace at{p.cursorLine, p.cursorCol};
  const bool last_line = p.cursorLine >= state.buffer.capacity();
  if (last_line && state.clipboard.continues(Gathering::kCopy, state.key_number, at)) {
    return;  // the Ctrl-K before took this line already and could not move on
  }
  const CursorPlace left_at{last_line ? p.cursorLine : p.cursorLine + 1, p.cursorCol};
  state.clipboard.take(state.cursor_line_as_left(), Gathering::kCopy, state.key_number, at,
                       left_at);
  if (!last_line) {
    state.window.FollowCursorDown(left_at.line);
  }
}

void put_lines_back(EditorState& state) {
  EditorParams& p = state.params;
  if (state.clipboard.empty()) {
    state.status.show_message(kNothingToPutBack);
    return;
  }
  if (!state.buffer.InsertLines(p.cursorLine, state.clipboard.lines())) {
    state.console.beep();
    return;
  }
  const auto count = static_cast<int>(state.clipboard.lines().size());
  // Past the text the cursor's empty line may have no line left below the ones put in: the
  // cursor then stands on the last of them.
  state.set_cursor_line(MinOf(p.cursorLine + count, state.buffer.capacity()));
  // The cursor moved with its line and did not leave it: a change to it is trimmed when the
  // cursor leaves it later, not now, and the lines put in are not the line the key began on.
  state.key_line = p.cursorLine;
  state.window.KeepCursorVisible();
  state.window.request_redraw();
}

}  // namespace tovmu
