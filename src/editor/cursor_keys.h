// The keys that move the cursor or the window by lines, columns and pages: the arrows (two
// steps at once when the same arrow is already waiting, as when a key is held down), Home,
// End, Ctrl-Home, Ctrl-End, PgUp, PgDn, Ctrl-PgUp and Ctrl-PgDn. None of them changes the text.
// The word moves are word_moves.h's.
#pragma once

#include "editor/editor_state.h"

namespace tovmu {

// Up and Down: one line, or two when the same arrow is waiting (that key is taken); the window
// scrolls after the cursor, which stays within 1 .. N. The column stays, also past the end.
void line_up(EditorState& state);
void line_down(EditorState& state);
// Left: one or two columns, not at column 1 (no wrap to the line above). Right: one or two,
// not at column 256, at most to 255; past the end of the line is allowed.
void column_left(EditorState& state);
void column_right(EditorState& state);

// Home: to the first non-blank character, or from there to column 1.
void line_home(EditorState& state);
// End: past the end of the line by its sentence gap.
void line_end(EditorState& state);

// Ctrl-Home and Ctrl-End: the window's top and bottom row; the window stays.
void window_top(EditorState& state);
void window_bottom(EditorState& state);

// PgUp and PgDn: a window's height back or on, the cursor keeping its row; PgUp stops at line
// 1, PgDn at the array's last page (its spare empty lines included).
void page_up(EditorState& state);
void page_down(EditorState& state);

// Ctrl-PgUp: line 1, column 1. Ctrl-PgDn: after the end of the last line in use, unless there
// is no text or the window already shows the array's last page.
void text_start(EditorState& state);
void text_end(EditorState& state);

}  // namespace tovmu
