#include "editor/find_keys.h"

#include <algorithm>

#include "editor/status_prompt.h"
#include "editor/text_search.h"

namespace tovmu {
namespace {

constexpr std::string_view kFindPrompt = "Find: ";
constexpr std::string_view kWrappedForward = "Search went on from line 1";
constexpr std::string_view kWrappedBackward = "Search went on from the last line";

enum class Direction { kForward, kBackward };
// A new search forward counts a match at the cursor itself (Ctrl-F at line 1, column 1 finds
// one that starts there); looking again (F3) moves on from the match the cursor stands on.
enum class AtCursor { kSkipped, kCounted };

// A match a window's height or more beyond the window's edge has nothing of the window around
// it: the window is drawn afresh in any case, so the match is put on its middle row (the upper one
// of two), with the lines before and after it in view. A nearer match moves the window only as far
// as it must, which the terminal shows as a scroll of the rows that stay.
void ShowMatchLine(EditorState& state) {
  EditorParams& params = state.params;
  const int line = params.cursorLine;
  const int rows = params.windowRows;
  const bool far_below = line - (params.topLine + rows - 1) >= rows;
  const bool far_above = params.topLine - line >= rows;
  if (far_below || far_above) {
    params.topLine = static_cast<std::int16_t>(std::max(1, line - (rows - 1) / 2));
    state.window.request_redraw();
  }
  state.window.KeepCursorVisible();
}

void FindAndShow(EditorState& state, Direction direction, AtCursor at_cursor = AtCursor::kSkipped) {
  const SearchPattern pattern(state.search_text);
  // The search begins just after the given column: one column back takes in the cursor's.
  const int back = direction == Direction::kForward && at_cursor == AtCursor::kCounted ? 1 : 0;
  const CursorPlace cursor{state.params.cursorLine, state.params.cursorCol - back};
  const std::optional<TextMatch> match = direction == Direction::kForward
                                             ? FindForward(state.buffer, pattern, cursor)
                                             : FindBackward(state.buffer, pattern, cursor);
  if (!match) {
    state.console.beep();
    state.status.show_message(kNotFound);
    return;
  }
  state.set_cursor_line(match->line);
  state.set_cursor_col(match->column);
  ShowMatchLine(state);
  if (match->wrapped) {
    state.status.show_message(direction == Direction::kForward ? kWrappedForward
                                                               : kWrappedBackward);
  }
}

void AskAndFind(EditorState& state, Direction direction) {
  std::optional<std::string> text = PromptText(state, kFindPrompt, state.search_text);
  RestoreStatusRow(state);
  if (!text || text->empty()) {
    return;
  }
  state.search_text = std::move(*text);
  FindAndShow(state, direction, AtCursor::kCounted);
}

}  // namespace

void find_text(EditorState& state) {
  AskAndFind(state, Direction::kForward);
}

void find_next(EditorState& state) {
  if (state.search_text.empty()) {
    AskAndFind(state, Direction::kForward);
    return;
  }
  FindAndShow(state, Direction::kForward);
}

void find_previous(EditorState& state) {
  if (state.search_text.empty()) {
    AskAndFind(state, Direction::kBackward);
    return;
  }
  FindAndShow(state, Direction::kBackward);
}

}  // namespace tovmu
