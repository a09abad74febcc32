#include "editor/editing_keys.h"

#include <algorithm>
#include <string_view>

#include "editor/field_keys.h"
#include "editor/field_splice.h"
#include "editor/line_text.h"
#include "editor/typing_cursor.h"
#include "support/text_helpers.h"
#include "support/text_writers.h"

namespace tovmu {
namespace {

// Tab stops stay at most this far right (less the tab width).
constexpr int kTabLimit = 255;

// Typing under the field lock: the rest of the field moves right into its last column, which
// must be blank; the row is drawn again from the cursor to the field's end. False when the
// field is full (nothing changes).
bool TypeInField(EditorState& state, int field, char c) {
  EditorParams& p = state.params;
  const int first = state.fields.start_of(field);
  const int last = state.fields.end_of(field);
  const auto at = static_cast<std::size_t>(p.cursorCol - 1);
  if (!FieldHasRoom(state.cursor_line(), last, at, 0, 1)) {
    return false;
  }
  state.buffer.note_text_on(p.cursorLine);
  std::string& line = state.edit_cursor_line();
  SpliceInField(line, first, last, at, 0, std::string_view(&c, 1));
  const auto visible = static_cast<std::size_t>(p.windowCols + p.firstCol - p.cursorCol);
  const std::size_t field_rest = static_cast<std::size_t>(last) - at;
  state.window.print_typed(std::string_view(line).substr(at, std::min(visible, field_rest)));
  return true;
}

// Whether Backspace at `column` stands at a stop of the field lock: the first column of a field
// or the one after the record's width, from which it only moves left.
bool AtLockedStop(const EditorState& state, int column) {
  if (!state.field_lock || !state.insert_mode() || column > state.fields.record_width() + 1) {
    return false;
  }
  return state.fields.field_at(column - 1) != state.fields.field_at(column);
}

}  // namespace

void type_character(EditorState& state, std::uint8_t code) {
  state.lowest_text_code = kFirstTextCode;
  EditorParams& p = state.params;
  const int length = TextLength(state.cursor_line());
  const int column = p.cursorCol;
  if (length >= kTypingLimit || column >= kTypingLimit) {
    return;
  }
  const char c = static_cast<char>(code);
  if (const int field = LockedField(state, column); field > 0) {
    if (!TypeInField(state, field, c)) {
      state.console.beep();
      return;
    }
  } else {
    const auto at = static_cast<std::size_t>(column - 1);
    state.buffer.note_text_on(p.cursorLine);
    std::string& line = state.edit_cursor_line();
    if (length < column) {
      line.resize(static_cast<std::size_t>(column), ' ');
    }
    if (state.insert_mode() && column <= length) {
      line.insert(at, 1, c);
      // The rest of the row moves one cell right: redraw it from the cursor to the window's
      // edge.
      auto visible = static_cast<std::size_t>(p.windowCols + p.firstCol - column);
      state.window.print_typed(std::string_view(line).substr(at, visible));
    } else {
      line[at] = c;
      state.window.print_typed(std::string_view(&c, 1));
    }
  }
  state.set_cursor_col(column + 1);
  state.window.KeepCursorVisible();
  state.line_dirty = true;
}

void delete_left(EditorState& state) {
  EditorParams& p = state.params;
  const bool stop = AtLockedStop(state, p.cursorCol);
  if (p.cursorCol > 1) {
    const int column = p.cursorCol - 1;
    state.set_cursor_col(column);
    const int length = TextLength(state.cursor_line());
    const auto at = static_cast<std::size_t>(column - 1);
    const int locked = LockedField(state, column);
    if (stop) {
      // Only the move: nothing is pulled across the field's start.
    } else if (locked > 0) {
      if (column <= length) {
        SpliceInField(state.edit_cursor_line(), state.fields.start_of(locked),
                      state.fields.end_of(locked), at, 1, {});
        state.line_dirty = true;
      }
    } else if (state.insert_mode()) {
      if (column <= length) {
        state.edit_cursor_line().erase(at, 1);
        state.line_dirty = true;
      }
    } else if (column == length) {
      state.edit_cursor_line().pop_back();
      state.line_dirty = true;
    } else if (column < length) {
      state.edit_cursor_line()[at] = ' ';
      state.line_dirty = true;
    }
    if (p.cursorCol < p.firstCol) {
      state.set_first_col(p.firstCol - 1);
      state.window.request_redraw();
    } else {
      state.window.RedrawRow(p.textAttr);
    }
    return;
  }
  // Under the field lock column 1 is the first field's start, which joins nothing.
  if (stop) {
    return;
  }
  if (p.cursorLine <= 1) {
    return;
  }
  // Join onto the line above, after its sentence gap.
  std::string& above = state.buffer.edit_line(p.cursorLine - 1);
  const int gap = SentenceGap(above);
  state.set_cursor_col(static_cast<long>(above.size()) + gap + 1);
  above.append(static_cast<std::size_t>(gap), ' ');
  above += state.cursor_line();
  state.set_first_col(MaxOf(p.firstCol, p.cursorCol - p.windowCols + 1));
  state.buffer.DeleteLine(p.cursorLine);
  state.window.FollowCursorUp(p.cursorLine - 1);
  state.window.request_redraw();
}

void delete_at_cursor(EditorState& state) {
  EditorParams& p = state.params;
  const int length = TextLength(state.cursor_line());
  if (const int field = LockedField(state, p.cursorCol); field > 0) {
    // Under the field lock the rest of the field moves left, a blank comes in at its end, and
    // past the line's end there is only blank field to pull: no line is joined.
    if (p.cursorCol <= length) {
      SpliceInField(state.edit_cursor_line(), state.fields.start_of(field),
                    state.fields.end_of(field), static_cast<std::size_t>(p.cursorCol - 1), 1, {});
      state.line_dirty = true;
      state.window.RedrawRow(kKeepAttribute);
    }
    return;
  }
  state.line_dirty = true;
  if (p.cursorCol <= length) {
    state.edit_cursor_line().erase(static_cast<std::size_t>(p.cursorCol - 1), 1);
    state.window.RedrawRow(kKeepAttribute);
    return;
  }
  // Past the end: join the next line. A line past the lines in use is empty and so is the one
  // after it; padding it would leave blanks on a line the count says is unused, so it stays
  // empty (the padding would be trimmed away on leaving the line in any case).
  const bool in_use = p.cursorLine <= state.buffer.lines_in_use();
  const bool has_next = p.cursorLine < state.buffer.capacity();
  const std::string_view next = has_next ? state.buffer.line(p.cursorLine + 1) : std::string_view();
  const bool pads = in_use && length < p.cursorCol - 1;
  if (pads || !next.empty()) {
    std::string& line = state.edit_cursor_line();
    if (in_use) {
      line.resize(static_cast<std::size_t>(p.cursorCol - 1), ' ');
    }
    line.append(next.substr(static_cast<std::size_t>(LeadingBlanks(next))));
  }
  if (has_next) {
    state.buffer.DeleteLine(p.cursorLine + 1);
  }
  state.window.request_redraw();
}

void next_tab_stop(EditorState& state) {
  EditorParams& p = state.params;
  const int width = p.tabWidth;
  const int column = p.cursorCol;
  int stop = ((column + width - 1) / width) * width + 1;
  stop = MinOf(stop, kTabLimit - width);
  if (stop <= column) {
    return;
  }
  if (state.insert_mode() && column < TextLength(state.cursor_line())) {
    state.edit_cursor_line().insert(static_cast<std::size_t>(column - 1),
                                    static_cast<std::size_t>(stop - column), ' ');
    state.line_dirty = true;
  }
  state.set_cursor_col(stop);
  if (p.cursorCol > p.firstCol + p.windowCols - 1) {
    state.set_first_col(p.firstCol + width);
    // With a tab width wider than the window the step can overshoot the cursor.
    state.window.KeepCursorVisible();
    state.window.request_redraw();
    return;
  }
  state.window.RedrawRow(p.textAttr);
}

void previous_tab_stop(EditorState& state) {
  EditorParams& p = state.params;
  const int width = p.tabWidth;
  const int column = p.cursorCol;
  const int stop = column <= 1 ? 1 : ((column - 2) / width) * width + 1;
  if (state.insert_mode() && column <= TextLength(state.cursor_line()) && column > stop) {
    state.edit_cursor_line().erase(static_cast<std::size_t>(stop - 1),
                                   static_cast<std::size_t>(column - stop));
    state.line_dirty = true;
  }
  state.set_cursor_col(stop);
  if (p.firstCol > p.cursorCol) {
    state.set_first_col(p.cursorCol);
    state.window.request_redraw();
    return;
  }
  state.window.RedrawRow(p.textAttr);
}

void literal_next(EditorState& state) {
  state.lowest_text_code = 0;
  state.line_dirty = true;
}

void toggle_typing_mode(EditorState& state) {
  state.typing_mode = -state.typing_mode;
  state.status.show_typing_mode(state.insert_mode());
  SetCursorShape(state.console, state.cursor_base_line, state.insert_mode());
}

}  // namespace tovmu
