// The keys that change characters within lines, or how typing changes them: typing a
// character, Backspace (with its join onto the line above), Del (with its join of the line
// below), Tab, Shift-Tab, Ctrl-P (literal-next) and Ins. Keys that split, insert or delete
// whole lines are line_keys.h's; cursor moves are cursor_keys.h's and word_moves.h's.
//
// L below is the length of the cursor's line before the key.
#pragma once

#include <cstdint>

#include "editor/editor_state.h"

namespace tovmu {

// Types `code` at the cursor: inserted in insert mode within the line, put over the character
// there otherwise, the line padded with blanks when the cursor stands past its end. Ignored
// (silently) on a line of 256 characters or more or with the cursor at column 256, so typing
// makes a line at most 256 characters long. Either way literal-next ends.
void type_character(EditorState& state, std::uint8_t code);

// Backspace: the character left of the cursor goes (insert mode) or becomes a blank (overtype
// mode; the last character goes); at column 1 the cursor's line is joined to the end of the
// line above, after the above line's sentence gap. At column 1 of line 1 nothing happens.
void delete_left(EditorState& state);

// Del: the character at the cursor goes; past the end of the line the line is padded to the
// cursor and the next line, without its leading blanks, is joined to it.
void delete_at_cursor(EditorState& state);

// Tab: to the next column of the form k x tabWidth + 1, at most 255 - tabWidth; in insert mode
// within the line the text moves along with blanks.
void next_tab_stop(EditorState& state);

// Shift-Tab: back to the previous tab stop; in insert mode within the line the characters
// between the stop and the cursor go.
void previous_tab_stop(EditorState& state);

// Ctrl-P: the next one-character key is typed as a character, whatever its code.
void literal_next(EditorState& state);

// Ins: insert <-> overtype, shown on the status line and by the cursor's shape.
void toggle_typing_mode(EditorState& state);

}  // namespace tovmu
