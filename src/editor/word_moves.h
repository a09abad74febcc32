// Ctrl-Left and Ctrl-Right: the cursor to the first character of the previous or next word,
// across line ends. Words are separated by the delimiters of line_text.h; a column past the
// end of a line counts as a delimiter. The scans keep two habits that operators know
// and rely on: Ctrl-Left steps left before it looks, so after moving onto the line above a
// last word of one character is passed over; and Ctrl-Right starts a new line in its word
// phase, so a line that begins with exactly one delimiter has its first word passed over.
#pragma once

#include "editor/editor_state.h"

namespace tovmu {

void word_left(EditorState& state);
// On the last line in use the cursor stops one column after the end of the line, or stays
// where it is when it already stood past the end.
void word_right(EditorState& state);

}  // namespace tovmu
