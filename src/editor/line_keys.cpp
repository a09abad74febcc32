#include "editor/line_keys.h"

#include "editor/line_text.h"
#include "support/keyboard_timing.h"
#include "support/screen_region.h"
#include "support/text_helpers.h"

namespace tovmu {

void split_line(EditorState& state) {
  EditorParams& p = state.params;
  TextBuffer& buffer = state.buffer;
  if (p.cursorLine >= buffer.capacity()) {
    return;
  }
  const std::string_view line = state.cursor_line();
  const int indent_column = LeadingBlanks(line) + 1;
  if (state.insert_mode() && !buffer.full()) {
    const auto cut = MinOf(p.cursorCol - 1, TextLength(line));
    std::string rest(line.substr(static_cast<std::size_t>(cut)));
    TrimTrailingBlanks(rest);
    // With the cursor inside the indent, the blanks right of it are already in `rest`, so only
    // those left of it are added. Indent 4 and cursor column 3 give 2 + 2 = 4 blanks.
    std::string next(static_cast<std::size_t>(MinOf(indent_column, p.cursorCol) - 1), ' ');
    next += rest;
    buffer.InsertLine(p.cursorLine + 1, std::move(next));
    std::string kept(line.substr(0, static_cast<std::size_t>(cut)));
    TrimTrailingBlanks(kept);
    // An Enter at the end of a line without trailing blanks leaves the text as it was, so no edit
    // is made.
    if (kept != line) {
      state.edit_cursor_line() = std::move(kept);
    }
  }
  // The line as the split left it: `line` may view the text it replaced.
  if (indent_column > 1 || !state.cursor_line().empty()) {
    state.set_cursor_col(indent_column);
  }
  state.set_cursor_line(MinOf(p.cursorLine + 1, buffer.capacity()));
  state.window.KeepCursorVisible();
  state.window.request_redraw();
}

void delete_line(EditorState& state) {
  EditorParams& p = state.params;
  if (p.cursorLine > state.buffer.lines_in_use()) {
    return;
  }
  const CursorPlace place{p.cursorLine, p.cursorCol};
  state.clipboard.take(state.cursor_line_as_left(), Gathering::kCut, state.key_number, place,
                       place);
  const int row = state.window.cursor_row();
  PaintRegion(state.video, row, p.windowLeft, row, p.windowLeft + p.windowCols - 1,
              state.highlight_attribute);
  state.buffer.DeleteLine(p.cursorLine);
  // The doomed row stays highlighted on screen until the next tick.
  WaitTicks(state.video.machine(), 1);
  state.window.request_redraw();
}

void insert_empty_line(EditorState& state) {
  EditorParams& p = state.params;
  // This is the case InsertLine refuses, so its result needs no check below.
  if (p.cursorLine <= state.buffer.lines_in_use() && state.buffer.full()) {
    return;
  }
  state.buffer.InsertLine(p.cursorLine, std::string());
  state.window.request_redraw();
}

}  // namespace tovmu

namespace tovmu {

void duplicate_line(EditorState& state) {
  EditorParams& p = state.params;
  TextBuffer& buffer = state.buffer;
  const int below = p.cursorLine + 1;
  if (below > buffer.capacity() || (below <= buffer.lines_in_use() && buffer.full())) {
    state.console.beep();
    return;
  }
  if (state.line_dirty && state.cursor_line().ends_with(' ')) {
    TrimTrailingBlanks(state.edit_cursor_line());
  }
  // The copy is a string of its own, made before any line shifts.
  buffer.InsertLine(below, std::string(state.cursor_line()));
  state.set_cursor_line(below);
  state.window.KeepCursorVisible();
  state.window.request_redraw();
}

}  // namespace tovmu
