// The editor's entry, EditText: a full-screen editor for a line array, from its start to Esc.
// While it runs it owns the whole screen (row 1 the status line, rows 2-25 the window) and puts
// the caller's screen back exactly when it ends. The course of a call is editor_session.h's;
// the parameter record is editor_params.h's.
#pragma once

#include <string>

#include "editor/edit_keeping.h"
#include "editor/editor_params.h"
#include "editor/field_layout.h"
#include "shell/console.h"
#include "support/direct_video.h"
#include "support/line_array.h"

namespace tovmu {

// Edits `lines` in place until Esc. The caller fills windowRows, windowCols, wrapMargin,
// tabWidth, textAttr and frameFlag of `params` and leaves insertState as the last call left it
// (0 before the first); the editor sets the rest. `action` 0 means set up, then edit until Esc,
// the only action there is; any other value is taken the same way. `file_name` is shown on the
// status line.
//
// On return: the lines edited (trailing blanks removed from each line that was changed and then
// left), the screen as before the call, the cursor an underline, visible, where it stood in the
// editor, insertState the typing mode in force at the end, and `key_text` the last key read,
// Esc (code 27). An array without lines is left alone and the call returns at once.
//
// `keeper`, when given, keeps a copy of the lines while they change (edit_keeping.h); `fields`,
// when given, are the database's fields the keys that work by field use (field_layout.h).
void EditText(DirectVideo& video, Console& console, LineArray& lines, std::string& key_text,
              int& action, EditorParams& params, const std::string& file_name,
              EditKeeper keeper = {}, FieldLayout fields = {});

}  // namespace tovmu
