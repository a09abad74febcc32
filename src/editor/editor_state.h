// The state of one editor call: the caller's parameter record, the buffer over the caller's
// line array, its undo history, the window and status line that draw it, and the per-call
// state that is not part of the record (typing mode, lowest text code, line-dirty flag, key
// line, cursor base line, highlight colour, the fields, the ruler and the field lock, the last
// search, the line clipboard). One EditorState is made for each call and dropped at its end, so
// nothing but the record and the lines outlives a call. The key commands work on it
// (editing_keys.h, line_keys.h, clipboard_keys.h, cursor_keys.h, word_moves.h, find_keys.h,
// replace_key.h, undo_keys.h, problem_lines.h, field_keys.h); the course of a call is
// editor_session.h's.
#pragma once

#include <cstdint>
#include <string>

#include "editor/editor_params.h"
#include "editor/editor_window.h"
#include "editor/field_layout.h"
#include "editor/line_clipboard.h"
#include "editor/line_text.h"
#include "editor/status_line.h"
#include "editor/text_buffer.h"
#include "editor/undo_history.h"
#include "platform/key.h"
#include "shell/console.h"
#include "support/direct_video.h"
#include "support/line_array.h"

namespace tovmu {

// Typing stops at this line length and this column.
constexpr int kTypingLimit = 256;

struct EditorState {
  EditorState(DirectVideo& video_in, Console& console_in, LineArray& lines, EditorParams& params_in)
      : video(video_in),
        console(console_in),
        params(params_in),
        buffer(lines, params_in),
        history(buffer),
        window(video_in, console_in, buffer, params_in),
        status(video_in) {}
  EditorState(const EditorState&) = delete;
  EditorState& operator=(const EditorState&) = delete;

  bool insert_mode() const { return typing_mode == kInsertMode; }
  std::string_view cursor_line() const { return buffer.line(params.cursorLine); }
  // The cursor's line, about to be changed in place (the undo history hears of it first).
  std::string& edit_cursor_line() { return buffer.edit_line(params.cursorLine); }
  int cursor_line_length() const { return static_cast<int>(buffer.line(params.cursorLine).size()); }
  // A copy of the cursor's line as leaving it would leave it: without its trailing blanks when
  // it was changed in place.
  std::string cursor_line_as_left() const;
  // Sets the cursor's column, kept within 1 .. kMaxEditorColumn (the 16-bit field's range), so
  // that a column computed from a very long line can never wrap round.
  void set_cursor_col(long column);
  void set_cursor_line(int line) { params.cursorLine = static_cast<std::int16_t>(line); }
  void set_first_col(int column) { params.firstCol = static_cast<std::int16_t>(column); }
  void set_top_line(int line) { params.topLine = static_cast<std::int16_t>(line); }

  DirectVideo& video;
  Console& console;
  EditorParams& params;
  TextBuffer buffer;
  UndoHistory history;
  EditorWindow window;
  StatusLine status;
  int typing_mode = kInsertMode;
  int lowest_text_code = kFirstTextCode;  // 0 while literal-next is set
  bool line_dirty = false;
  int key_line = 1;
  // The keys dispatched so far in the call, the one being handled included, so that a key can
  // tell whether it comes right after another (the clipboard's runs).
  std::uint64_t key_number = 0;
  int cursor_base_line = 12;
  std::uint8_t highlight_attribute = 0x70;
  // The database's fields, when the caller gave them (field_layout.h).
  FieldLayout fields;
  // The ruler (field_keys.h): whether it shows, and the top line before F2 showed it and just
  // after, so that F2 again gives the window back as it was.
  bool ruler_shown = false;
  int top_before_ruler = 1;
  int top_with_ruler = 1;
  // The field lock (Ctrl-T): typing in insert mode keeps every other field in its columns.
  bool field_lock = false;
  // The last texts searched for and put in, offered again by the next Ctrl-F or Alt-R.
  std::string search_text;
  std::string replacement_text;
  // The lines Ctrl-Y and Ctrl-K kept for Ctrl-U (line_clipboard.h).
  LineClipboard clipboard;
  // Where the last F4 put the cursor on a problem it found (line 0: none yet), so that the next
  // F4 from there goes on past it (problem_lines.h).
  CursorPlace problem_place{0, 0};
};

inline std::string EditorState::cursor_line_as_left() const {
  std::string text(cursor_line());
  if (line_dirty) {
    TrimTrailingBlanks(text);
  }
  return text;
}

inline void EditorState::set_cursor_col(long column) {
  if (column < 1) {
    column = 1;
  }
  if (column > kMaxEditorColumn) {
    column = kMaxEditorColumn;
  }
  params.cursorCol = static_cast<std::int16_t>(column);
}

}  // namespace tovmu
