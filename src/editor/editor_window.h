// The editing window: which lines and columns it shows (the window fields of the parameter
// record), the full redraw, the redraw of the cursor's row, moving the window so that it holds
// the cursor, and the scrolls that follow the cursor by whole rows or columns and draw only
// what comes into view. The status line on row 1 is status_line.h's; the cursor's shape is
// typing_cursor.h's.
//
// Line k stands on screen row windowTop - topLine + k, text column c on screen column
// windowLeft - firstCol + c. While the ruler shows (field_keys.h), the characters past the
// saved line's width show in a colour of their own: every drawing here colours the cells it
// draws by their text column, and the scrolls colour the rows or columns that came in. Blanks
// there stay in the text colour, so that a row moved on the screen stays the same row to the
// terminal. Everything
// here draws through the direct writers and the region routines, which leave the text cursor alone;
// the cursor is placed through the console.
#pragma once

#include <string>

#include "editor/editor_params.h"
#include "editor/text_buffer.h"
#include "shell/console.h"
#include "support/direct_video.h"

namespace tovmu {

class EditorWindow {
 public:
  EditorWindow(DirectVideo& video, Console& console, const TextBuffer& buffer,
               EditorParams& params);

  // The redraw-all flag: asks the end of the step for a full redraw.
  void request_redraw() { redraw_all_ = true; }
  bool redraw_requested() const { return redraw_all_; }

  // Redraws every row of the window from the lines and clears the redraw-all flag.
  void redraw_window();

  // Redraws the cursor's row: its line from firstCol on, blank-padded or cut to the window's
  // width, in `attribute` (kKeepAttribute writes the characters only).
  void RedrawRow(int attribute);

  // Moves the window, without scrolling, so that the cursor is inside it: first the columns
  // (cursor on the right edge, or the window back at column 1), then the lines (cursor on the
  // bottom or the top row). Any move asks for a full redraw.
  void KeepCursorVisible();

  // Put the cursor on `line` (kept within 1 .. N) or `column` (kept within 1 .. 255) and bring
  // the window after it by scrolling the window's cells and drawing only the rows or columns
  // that came into view. A move of a whole window or more is drawn by a full redraw instead.
  void FollowCursorDown(int line);
  void FollowCursorUp(int line);
  void FollowCursorLeft(int column);
  void FollowCursorRight(int column);

  // Characters past text column `column` show in `attribute` from the next drawing on; column
  // 0 ends that, and every cell is in the text colour again from the next full redraw.
  void set_cut_marking(int column, int attribute) {
    cut_column_ = column;
    cut_attribute_ = attribute;
  }
  // `text` on the cursor's row from the cursor's cell on, in the text colour (typed text).
  void print_typed(std::string_view text);

  // The text cursor on the cursor's cell, visible.
  void place_cursor();

  // Screen row of the cursor's line.
  int cursor_row() const { return params_.windowTop - params_.topLine + params_.cursorLine; }

 private:
  int bottom_row() const { return params_.windowTop + params_.windowRows - 1; }
  int right_column() const { return params_.windowLeft + params_.windowCols - 1; }
  // Columns firstCol .. firstCol + width - 1 of line k, as far as the line has them.
  std::string_view visible_part(int k) const;
  // The cells of rows first_row .. last_row, screen columns first_column .. last_column, that a
  // drawing just wrote or moved: a character past the cut column in the cut colour, every other
  // cell (blanks there included, whose colour shows nothing) in the text colour. Nothing while
  // no cut is marked.
  void colour_cut(int first_row, int last_row, int first_column, int last_column);

  DirectVideo& video_;
  Console& console_;
  const TextBuffer& buffer_;
  EditorParams& params_;
  std::string row_buffer_;
  bool redraw_all_ = false;
  int cut_column_ = 0;
  int cut_attribute_ = 0;
};

}  // namespace tovmu
