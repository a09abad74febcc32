// The keys that work by the database's fields: F2 shows and hides the ruler (field_ruler.h)
// above a window one row shorter, Alt-Right and Alt-Left move to the next and previous field
// stop, Ctrl-T switches the field lock on and off. An editor given no fields has none of them:
// each beeps and changes nothing. What the lock does to typing, Backspace, Del and Alt-R is
// editing_keys.h's and replace_key.h's, by LockedField below; the change to a line that keeps the
// other fields in place is field_splice.h's.
#pragma once

#include "editor/editor_state.h"

namespace tovmu {

// F2. Showing: the window takes rows 3-25, every text line staying on its screen row where the
// cursor's line allows (the line under the ruler goes, else the last one does); hiding gives
// back the 24-row window as it was when nothing moved it meanwhile, else with the lines on
// their rows and one more on row 2. The cursor's line and column never change.
void toggle_ruler(EditorState& state);

// Alt-Right: to the first column of the next field, after the last one to the column after
// the record's width; from there on nothing happens. Alt-Left: to the first column of the
// cursor's field, or from there to that of the field before; at column 1 nothing happens. The
// window scrolls after the cursor.
void next_field(EditorState& state);
void previous_field(EditorState& state);

// Ctrl-T: the field lock on or off; the status line shows "FLD" for "INS" while it is on.
void toggle_field_lock(EditorState& state);

// The field whose columns the lock keeps together for a change at `column`: the field that
// holds it, while the lock is on in insert mode; 0 when the lock does not apply there (lock
// off, overtype mode, a column past the record's width).
int LockedField(const EditorState& state, int column);

// While the ruler shows: the ruler drawn for the window's first column, and the cursor's field
// named on the status line. Run at every end of step, after any redraw of the window.
void ShowFieldsOfStep(EditorState& state);

}  // namespace tovmu
