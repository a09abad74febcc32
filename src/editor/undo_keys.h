// Ctrl-Z and Ctrl-R: take back the last change to the text, and make again the last one taken
// back (the history and its steps are undo_history.h's). The cursor goes back to where the
// change was (after a redo: where the change left it) and the window follows it; the whole
// window is drawn again. With nothing to take back or make again the status row says so.
#pragma once

#include <string_view>

#include "editor/editor_state.h"

namespace tovmu {

constexpr std::string_view kNothingToUndo = "Nothing to undo";
constexpr std::string_view kNothingToRedo = "Nothing to redo";

void undo_change(EditorState& state);
void redo_change(EditorState& state);

}  // namespace tovmu
