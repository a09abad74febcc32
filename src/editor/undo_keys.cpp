#include "editor/undo_keys.h"

namespace tovmu {
namespace {

void ShowOutcome(EditorState& state, const UndoOutcome& outcome) {
  state.set_cursor_line(outcome.cursor.line);
  state.set_cursor_col(outcome.cursor.column);
  state.line_dirty = outcome.line_dirty;
  // The line the key began on is no line the cursor leaves: its changes, trims included, are
  // the history's now.
  state.key_line = outcome.cursor.line;
  state.window.KeepCursorVisible();
  state.window.request_redraw();
}

}  // namespace

void undo_change(EditorState& state) {
  UndoOutcome outcome;
  if (!state.history.undo(outcome)) {
    state.status.show_message(kNothingToUndo);
    return;
  }
  ShowOutcome(state, outcome);
}

void redo_change(EditorState& state) {
  UndoOutcome outcome;
  if (!state.history.redo(outcome)) {
    state.status.show_message(kNothingToRedo);
    return;
  }
  ShowOutcome(state, outcome);
}

}  // namespace tovmu
