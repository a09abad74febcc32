// The keys that work on whole lines: Enter (split the line or go to the next one), Ctrl-Y
// (cut the cursor's line), Ctrl-N (insert an empty line at the cursor) and Ctrl-D (duplicate
// the cursor's line); copying a line and putting lines back are clipboard_keys.h's. They change
// the number of lines only through the buffer's InsertLine and DeleteLine (text_buffer.h), and
// never when the array is full, so no key pushes a line out of the array.
#pragma once

#include "editor/editor_state.h"

namespace tovmu {

// Enter. In insert mode, with a line to spare, the line is split at the cursor: the new line
// below gets the cursor line's indent (at most up to the cursor) and the text from the cursor
// on; both parts lose their trailing blanks. In overtype mode, or with every line in use, the
// line stays whole. The cursor goes to the next line, at the indent column unless the line is
// empty and not indented (then its column stays). On the array's last line nothing happens.
void split_line(EditorState& state);

// Ctrl-Y. The cursor's row is shown in the highlight colour until the next clock tick, then the
// line is gone and the window redrawn; the cursor keeps its line number and column, so it
// stands on the line that followed. The line (trimmed, if it was changed) goes to the line
// clipboard, after the lines of the Ctrl-Y just before, if there was one (line_clipboard.h), for
// Ctrl-U to put back. Below the lines in use nothing happens.
void delete_line(EditorState& state);

// Ctrl-N. An empty line goes in at the cursor and the text from the cursor's line on moves
// down one line. With the array full (and the cursor within the text) nothing happens; past
// the lines in use the cursor's line just becomes the last line in use.
void insert_empty_line(EditorState& state);

// Ctrl-D. A copy of the cursor's line goes in below it and the cursor moves down onto the
// copy, keeping its column; the line is trimmed first if it was changed, as leaving it would.
// With the array full, or on its last line, nothing happens but a beep.
void duplicate_line(EditorState& state);

}  // namespace tovmu
