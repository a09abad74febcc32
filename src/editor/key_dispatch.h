// Which command each key runs: the tables of one-character keys (by control code, after the
// text test) and of extended keys (by scan code). Keys in neither table are ignored: function
// keys other than F2, F3, Shift-F3 and F4 (F1 included, which the caller's quit trap no longer
// takes while the editor runs), Alt combinations other than Alt-H, Alt-R, Alt-Right and
// Alt-Left, Ctrl-Enter and the like. The commands themselves live in editing_keys.h,
// line_keys.h, clipboard_keys.h, cursor_keys.h, word_moves.h, find_keys.h, replace_key.h,
// go_to_line.h, undo_keys.h, problem_lines.h and field_keys.h; the step around the dispatch is
// editor_session.h's. The Alt keys the editor reads whole from a burst are taken from the table
// of extended keys here, so the two cannot drift apart.
#pragma once

#include "editor/editor_state.h"
#include "platform/key.h"
#include "platform/keyboard.h"

namespace tovmu {

enum class KeyOutcome {
  kEdited,   // the key was handled (or ignored); editing goes on
  kEndEdit,  // Esc: the call ends
};

// One key: a one-character key whose code is at least the lowest text code is typed; any other
// one-character key goes by its control code; an extended key by its scan code alone.
KeyOutcome DispatchKey(EditorState& state, Key key);

// Whether the change `key` makes may join the run of the keys before it into one undo step:
// a typed character; Backspace or Del within the line (not the joins at its ends).
UndoRun UndoRunOf(const EditorState& state, Key key);

// The Alt keys the editor has a use for, taken from the table of extended keys. A terminal
// sends Alt with a letter as Esc and the letter in one burst, which is also what Esc typed just
// before the letter looks like when the program was busy; only these are taken as Alt in the
// editor, any other such burst is Esc (the end of the edit) and the letter. Shift-Tab, which a
// burst of Esc and Tab also makes, is not among them: that burst stays Esc and Tab.
extern const AltKeysInUse kEditorAltKeys;

}  // namespace tovmu
