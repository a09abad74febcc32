#include "editor/replace_key.h"

#include <string>

#include "editor/field_keys.h"
#include "editor/field_splice.h"
#include "editor/find_keys.h"
#include "editor/status_prompt.h"
#include "editor/text_search.h"
#include "support/screen_region.h"
#include "support/text_helpers.h"

namespace tovmu {
namespace {

struct Counts {
  int replaced = 0;
  int skipped = 0;        // the line would pass the typing limit
  int skipped_field = 0;  // the field lock's field has no room
  bool found = false;
};

std::string CountsMessage(const Counts& counts) {
  std::string message = std::to_string(counts.replaced) + " replaced";
  if (counts.skipped > 0) {
    message += ", " + std::to_string(counts.skipped) + " skipped (line too long)";
  }
  if (counts.skipped_field > 0) {
    message += ", " + std::to_string(counts.skipped_field) + " skipped (field full)";
  }
  return message;
}

// Whether the field lock's field holds the replacement of the match at byte `at`: the match
// must end inside the field, unless the replacement is just as long (then nothing moves), and
// a longer replacement must find the blanks it needs at the field's end.
bool FieldHolds(const FieldLayout& fields, int field, std::string_view line, std::size_t at,
                std::size_t found, std::size_t with) {
  const int last = fields.end_of(field);
  if (found == with) {
    return true;
  }
  return at + found <= static_cast<std::size_t>(last) && FieldHasRoom(line, last, at, found, with);
}

// The blanks that shorter replacements under the field lock put at the end of one field of the
// line being searched (bytes start .. end - 1). They are no text of the line: a match that
// starts in them is passed over, so that a search for blanks never finds its own padding again
// and again.
struct FieldPadding {
  int line = 0;
  std::size_t start = 0;
  std::size_t end = 0;

  bool holds(int k, std::size_t at) const { return k == line && at >= start && at < end; }
  // `blanks` more came in before the field's end, `field_end` (the field's last byte + 1).
  void add(int k, std::size_t field_end, std::size_t blanks) {
    if (k != line || field_end != end) {
      line = k;
      start = field_end;
      end = field_end;
    }
    start -= blanks;
  }
};

// Puts `with` in place of the `found` bytes at `at` of line `line`: inside field `field` under
// the lock (noting the blanks that came in at its end), as it is otherwise.
void PutReplacement(EditorState& state, int field, int line, std::size_t at, std::size_t found,
                    const std::string& with, FieldPadding& padding) {
  if (field == 0 || found == with.size()) {
    state.buffer.edit_line(line).replace(at, found, with);
    return;
  }
  const int last = state.fields.end_of(field);
  const bool text_after = state.buffer.line(line).size() > static_cast<std::size_t>(last);
  SpliceInField(state.buffer.edit_line(line), state.fields.start_of(field), last, at, found, with);
  if (text_after && found > with.size()) {
    padding.add(line, static_cast<std::size_t>(last), found - with.size());
  }
}

// The cursor on the match, the window after it, and the match's cells in the highlight colour.
void ShowMatch(EditorState& state, int line, std::size_t at, std::size_t length) {
  state.set_cursor_line(line);
  state.set_cursor_col(static_cast<long>(at) + 1);
  state.window.KeepCursorVisible();
  state.window.redraw_window();
  ShowFieldsOfStep(state);  // the ruler follows the window while the question waits
  const EditorParams& p = state.params;
  const int row = state.window.cursor_row();
  const int first = p.windowLeft - p.firstCol + p.cursorCol;
  const int last = MinOf(first + static_cast<int>(length) - 1, p.windowLeft + p.windowCols - 1);
  if (length > 0) {
    PaintRegion(state.video, row, first, row, last, state.highlight_attribute);
  }
  state.window.place_cursor();
  state.status.show_position(p.cursorLine, p.cursorCol);
}

}  // namespace

void replace_text(EditorState& state) {
  std::optional<std::string> find = PromptText(state, "Replace: ", state.search_text);
  if (!find || find->empty()) {
    RestoreStatusRow(state);
    return;
  }
  std::optional<std::string> with = PromptText(state, "With: ", state.replacement_text);
  if (!with) {
    RestoreStatusRow(state);
    return;
  }
  state.search_text = *find;
  state.replacement_text = *with;

  const SearchPattern pattern(*find);
  Counts counts;
  FieldPadding padding;
  bool ask = true;
  int line = state.params.cursorLine;
  std::size_t from = static_cast<std::size_t>(state.params.cursorCol - 1);
  while (line <= state.buffer.lines_in_use()) {
    const std::string_view text = state.buffer.line(line);
    const std::size_t at = pattern.find_in(ReachablePart(text, pattern.size()), from);
    if (at == std::string::npos) {
      ++line;
      from = 0;
      continue;
    }
    if (padding.holds(line, at)) {
      from = padding.end;
      continue;
    }
    counts.found = true;
    const int field = LockedField(state, static_cast<int>(at) + 1);
    const std::size_t new_length = text.size() - find->size() + with->size();
    if (field > 0 && !FieldHolds(state.fields, field, text, at, find->size(), with->size())) {
      ++counts.skipped_field;
      from = at + find->size();
      continue;
    }
    if (field == 0 && new_length > static_cast<std::size_t>(kTypingLimit) &&
        new_length > text.size()) {
      ++counts.skipped;
      from = at + find->size();
      continue;
    }
    if (ask) {
      ShowMatch(state, line, at, find->size());
      const Key answer = PromptKey(state, kReplaceQuestion, "YNA");
      if (answer == keys::kEsc) {
        break;
      }
      if (answer.code == 'N') {
        from = at + find->size();
        continue;
      }
      ask = answer.code != 'A';
    }
    PutReplacement(state, field, line, at, find->size(), *with, padding);
    ++counts.replaced;
    from = at + with->size();
  }
  RestoreStatusRow(state);
  state.window.request_redraw();
  if (!counts.found) {
    state.console.beep();
    state.status.show_message(kNotFound);
    return;
  }
  state.status.show_message(CountsMessage(counts));
}

}  // namespace tovmu
