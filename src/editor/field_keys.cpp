/*
 * Carries out the keys that depend on the field layout, each of them first passing FieldsKnown.
 * Showing or hiding the ruler only changes the window's numbers in the parameter record and asks
 * for a redraw; the ruler itself is drawn by ShowFieldsOfStep. The field moves take a stop from
 * the layout and let the window follow the cursor there.
 */
#include "editor/field_keys.h"

#include "editor/field_ruler.h"
#include "files/saved_line_form.h"
#include "support/text_helpers.h"

namespace tovmu {
namespace {

// The ruler's row, right under the status line; the window starts there without the ruler.
constexpr int kRulerRow = kStatusRow + 1;

bool FieldsKnown(EditorState& state) {
  if (state.fields.known()) {
    return true;
  }
  state.console.beep();
  return false;
}

void ShowRuler(EditorState& state) {
  EditorParams& p = state.params;
  state.top_before_ruler = p.topLine;
  // The line on the ruler's row goes, unless the cursor is on it: then the window moves down.
  if (p.cursorLine > p.topLine) {
    state.set_top_line(p.topLine + 1);
  }
  // Taken after the adjustment above, so that HideRuler can tell by comparing whether the window
  // has moved since.
  state.top_with_ruler = p.topLine;
  p.windowTop = static_cast<std::int16_t>(kRulerRow + 1);
  p.windowRows = static_cast<std::int16_t>(p.windowRows - 1);
  state.ruler_shown = true;
  state.window.set_cut_marking(kSavedLineLength, CutTextColour(p.textAttr));
}

void HideRuler(EditorState& state) {
  EditorParams& p = state.params;
  p.windowTop = static_cast<std::int16_t>(kRulerRow);
  p.windowRows = static_cast<std::int16_t>(p.windowRows + 1);
  if (p.topLine == state.top_with_ruler) {
    state.set_top_line(state.top_before_ruler);
  } else if (p.topLine > 1) {
    state.set_top_line(p.topLine - 1);
  }
  // The window stays within the array, as PgDn keeps it.
  const int last_top = MaxOf(1, state.buffer.capacity() - p.windowRows + 1);
  // windowRows already counts the regained row here. For 100 lines and 24 rows the last top is 77;
  // an array shorter than the window gives 1.
  if (p.topLine > last_top) {
    state.set_top_line(last_top);
  }
  state.ruler_shown = false;
  state.window.set_cut_marking(0, 0);
  state.status.show_field({});
}

}  // namespace

void toggle_ruler(EditorState& state) {
  if (!FieldsKnown(state)) {
    return;
  }
  if (state.ruler_shown) {
    HideRuler(state);
  } else {
    ShowRuler(state);
  }
  state.window.request_redraw();
}

void next_field(EditorState& state) {
  if (!FieldsKnown(state)) {
    return;
  }
  // A stop of 0 means there is none in that direction, and the cursor stays without a beep.
  if (const int stop = state.fields.next_stop(state.params.cursorCol); stop > 0) {
    state.window.FollowCursorRight(stop);
  }
}

void previous_field(EditorState& state) {
  if (!FieldsKnown(state)) {
    return;
  }
  if (const int stop = state.fields.previous_stop(state.params.cursorCol); stop > 0) {
    state.window.FollowCursorLeft(stop);
  }
}

void toggle_field_lock(EditorState& state) {
  if (!FieldsKnown(state)) {
    return;
  }
  state.field_lock = !state.field_lock;
  state.status.set_field_lock(state.field_lock);
  state.status.show_typing_mode(state.insert_mode());
}

int LockedField(const EditorState& state, int column) {
  if (!state.field_lock || !state.insert_mode()) {
    return 0;
  }
  return state.fields.field_at(column);
}

void ShowFieldsOfStep(EditorState& state) {
  if (!state.ruler_shown) {
    return;
  }
  DrawRuler(state.video, kRulerRow, state.fields, state.params.firstCol, state.params.textAttr);
  state.status.show_field(FieldName(state.fields, state.params.cursorCol));
}

}  // namespace tovmu
