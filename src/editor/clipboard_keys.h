// Ctrl-K and Ctrl-U, the keys of the line clipboard (line_clipboard.h) besides Ctrl-Y, which
// cuts (line_keys.h): copy the cursor's line into it, and put the lines it holds back in. Each
// is one step for Ctrl-Z, as every key is (undo_history.h); Ctrl-K changes no text and so
// leaves none.
#pragma once

#include <string_view>

#include "editor/editor_state.h"

namespace tovmu {

constexpr std::string_view kNothingToPutBack = "No lines to put back: Ctrl-Y or Ctrl-K keeps them";

// Ctrl-K. The cursor's line (trimmed, if it was changed) goes to the clipboard, after the lines
// of the Ctrl-K just before, if there was one, and the cursor moves down one line, keeping its
// column, so that the next Ctrl-K copies the next line. On the array's last line the cursor
// stays, and a second Ctrl-K there copies nothing more. Below the lines in use nothing happens.
void copy_line(EditorState& state);

// Ctrl-U. The clipboard's lines go in above the cursor's line, which moves down below them with
// the cursor on it; pressed again, another copy goes in above it. The lines below move once,
// however many go in. When they would not all fit in the array the editor beeps and puts in
// none; with the clipboard empty the status row says so.
void put_lines_back(EditorState& state);

}  // namespace tovmu
