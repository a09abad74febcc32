/*
 * Moves the cursor by words, scanning one line at a time in two phases. Leftward it passes
 * delimiters and then the word up to its first character; rightward it passes the rest of the word
 * and then the delimiters. The scan works on a local column, and the window follows once at the
 * end.
 */
#include "editor/word_moves.h"

#include "editor/line_text.h"
#include "support/text_helpers.h"

namespace tovmu {

void word_left(EditorState& state) {
  EditorParams& p = state.params;
  for (;;) {
    if (p.cursorCol == 1 && p.cursorLine > 1) {
      state.set_cursor_line(p.cursorLine - 1);
      state.set_cursor_col(MaxOf(state.cursor_line_length(), 1));
    }
    const std::string_view line = state.cursor_line();
    int column = p.cursorCol;
    bool in_word = false;
    while (column > 1) {
      --column;
      if (!in_word) {
        in_word = !IsDelimiterColumn(line, column);
      } else if (IsDelimiterColumn(line, column)) {
        ++column;  // on the word's first character
        break;
      }
    }
    state.set_cursor_col(column);
    // A delimiter here means the scan reached column 1 without meeting a word, so the next round
    // goes up a line.
    if (!(IsDelimiterColumn(line, column) && p.cursorLine > 1)) {
      break;
    }
  }
  state.window.KeepCursorVisible();
}

void word_right(EditorState& state) {
  EditorParams& p = state.params;
  for (;;) {
    const std::string_view line = state.cursor_line();
    const int length = TextLength(line);
    int column = p.cursorCol;
    bool skipping = false;
    // The last step tests length + 1, which counts as a delimiter.
    while (column <= length) {
      ++column;
      const bool delimiter = IsDelimiterColumn(line, column);
      if (!skipping) {
        skipping = delimiter;
      } else if (!delimiter) {
        break;  // on the next word's first character
      }
    }
    state.set_cursor_col(column);
    if (column <= length || p.cursorLine >= state.buffer.lines_in_use()) {
      break;
    }
    state.set_cursor_line(p.cursorLine + 1);
    state.set_cursor_col(1);
    if (!IsDelimiterColumn(state.cursor_line(), 1)) {
      break;
    }
  }
  state.window.KeepCursorVisible();
}

}  // namespace tovmu
