// Ctrl-G: the cursor to a line given by number. The prompt "Go to line: " takes the number
// as the program takes any typed number (the number the answer starts with, 0 when it starts
// with none); the cursor goes to column 1 of that line, or of the last line in use when the
// number is larger (line 1 when there is no text), and the window follows it. A number below
// 1, or an answer that starts with none ("abc", "0", "-5"), is refused with a beep and the
// message "Type a line number from 1 to N", the cursor staying. Esc, or Enter on an empty
// answer, leaves the cursor where it was.
#pragma once

#include "editor/editor_state.h"

namespace tovmu {

void go_to_line(EditorState& state);

}  // namespace tovmu
