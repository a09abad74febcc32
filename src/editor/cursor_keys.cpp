/*
 * Works out a new cursor or window position from the one in state.params. The arrows pass a target
 * line or column to the window's FollowCursor calls; the other keys go through the EditorState
 * setters and, where the view may move, keep the cursor visible or request a redraw, which the
 * session carries out at the end of the key's step. The setters change the same record the
 * functions read, so distances and rows are taken before the move they serve.
 */
#include "editor/cursor_keys.h"

#include "editor/line_text.h"
#include "support/keyboard_timing.h"
#include "support/text_helpers.h"

namespace tovmu {
namespace {

// 2 when the same extended key is waiting (and takes it from the keyboard), else 1.
int Steps(EditorState& state, std::uint8_t scan) {
  // An extended key waits as its negated scan code, so a different arrow or a character stays
  // queued for its own step.
  if (KeyPeek(state.video.machine()) != -static_cast<int>(scan)) {
    return 1;
  }
  state.console.inkey();
  return 2;
}

}  // namespace

void line_up(EditorState& state) {
  int steps = Steps(state, scan::kUp);
  state.window.FollowCursorUp(state.params.cursorLine - steps);
}

void line_down(EditorState& state) {
  int steps = Steps(state, scan::kDown);
  state.window.FollowCursorDown(state.params.cursorLine + steps);
}

void column_left(EditorState& state) {
  if (state.params.cursorCol <= 1) {
    return;
  }
  int steps = Steps(state, scan::kLeft);
  state.window.FollowCursorLeft(state.params.cursorCol - steps);
}

void column_right(EditorState& state) {
  if (state.params.cursorCol >= kTypingLimit) {
    return;
  }
  int steps = Steps(state, scan::kRight);
  state.window.FollowCursorRight(state.params.cursorCol + steps);
}

void line_home(EditorState& state) {
  // With three leading blanks the text starts at column 4: Home goes there from any other column,
  // and from 4 to column 1.
  long first_text = static_cast<long>(LeadingBlanks(state.cursor_line())) + 1;
  state.set_cursor_col(state.params.cursorCol == first_text ? 1 : first_text);
  state.window.KeepCursorVisible();
}

void line_end(EditorState& state) {
  const std::string_view line = state.cursor_line();
  state.set_cursor_col(static_cast<long>(line.size()) + SentenceGap(line) + 1);
  state.window.KeepCursorVisible();
}

void window_top(EditorState& state) {
  state.set_cursor_line(state.params.topLine);
}

void window_bottom(EditorState& state) {
  // An array shorter than the window ends above the window's bottom row.
  const EditorParams& p = state.params;
  state.set_cursor_line(MinOf(p.topLine + p.windowRows - 1, state.buffer.capacity()));
}

void page_up(EditorState& state) {
  EditorParams& p = state.params;
  if (p.topLine <= 1) {
    return;
  }
  const int distance = p.topLine - MaxOf(1, p.topLine - p.windowRows);
  state.set_top_line(p.topLine - distance);
  state.set_cursor_line(p.cursorLine - distance);
  state.window.request_redraw();
}

void page_down(EditorState& state) {
  EditorParams& p = state.params;
  const int capacity = state.buffer.capacity();
  // With 100 lines and 24 rows, a top line of 53 or more goes to 77, the last full page; 52 still
  // moves a whole window, to 76.
  if (capacity - 2 * p.windowRows < p.topLine) {
    const int row = p.cursorLine - p.topLine;
    // MaxOf: an array shorter than the window keeps it at line 1.
    state.set_top_line(MaxOf(1, capacity - p.windowRows + 1));
    state.set_cursor_line(MinOf(p.topLine + row, capacity));
  } else {
    state.set_top_line(p.topLine + p.windowRows);
    state.set_cursor_line(p.cursorLine + p.windowRows);
  }
  state.window.request_redraw();
}

void text_start(EditorState& state) {
  state.set_cursor_col(1);
  state.set_cursor_line(1);
  state.set_top_line(1);
  state.set_first_col(1);
  state.window.request_redraw();
}

void text_end(EditorState& state) {
  EditorParams& p = state.params;
  const int in_use = state.buffer.lines_in_use();
  if (p.topLine > state.buffer.capacity() - p.windowRows || in_use <= 0) {
    return;
  }
  state.set_cursor_line(in_use);
  const int row = p.cursorLine - p.topLine;
  if (row <= 0 || row >= p.windowRows) {
    state.set_top_line(MaxOf(p.cursorLine - p.windowRows + 1, 1));
    state.window.request_redraw();
  }
  state.set_cursor_col(static_cast<long>(state.cursor_line().size()) + 1);
  if (p.firstCol > p.cursorCol) {
    state.set_first_col(MaxOf(1, p.cursorCol - p.windowCols + 1));
    state.window.request_redraw();
  } else if (p.firstCol + p.windowCols - 1 < p.cursorCol) {
    state.set_first_col(p.cursorCol - p.windowCols + 1);
    state.window.request_redraw();
  }
}

}  // namespace tovmu
