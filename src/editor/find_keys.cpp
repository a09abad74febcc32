/*
 * Runs the find keys in two stages: AskAndFind gets the text from the prompt, and FindAndShow
 * searches from the cursor and moves it to the match. Both share state.search_text, which lets the
 * repeat keys skip the first stage once it is filled.
 */
#include "editor/find_keys.h"

#include "editor/status_prompt.h"
#include "editor/text_search.h"

namespace tovmu {
namespace {

constexpr std::string_view kFindPrompt = "Find: ";
constexpr std::string_view kWrappedForward = "Search went on from line 1";
constexpr std::string_view kWrappedBackward = "Search went on from the last line";

enum class Direction { kForward, kBackward };

void FindAndShow(EditorState& state, Direction direction) {
  const SearchPattern pattern(state.search_text);
  const CursorPlace cursor{state.params.cursorLine, state.params.cursorCol};
  const std::optional<TextMatch> match = direction == Direction::kForward
                                             ? FindForward(state.buffer, pattern, cursor)
                                             : FindBackward(state.buffer, pattern, cursor);
  // Nothing in the state has changed yet, so a failed search leaves cursor and window as they
  // were.
  if (!match) {
    state.console.beep();
    state.status.show_message(kNotFound);
    return;
  }
  state.set_cursor_line(match->line);
  state.set_cursor_col(match->column);
  state.window.KeepCursorVisible();
  if (match->wrapped) {
    state.status.show_message(direction == Direction::kForward ? kWrappedForward
                                                               : kWrappedBackward);
  }
}

void AskAndFind(EditorState& state, Direction direction) {
  std::optional<std::string> text = PromptText(state, kFindPrompt, state.search_text);
  // The row is put back before the answer is tested, so a cancelled prompt is cleared too, and
  // before the search, whose message would otherwise be overwritten.
  RestoreStatusRow(state);
  if (!text || text->empty()) {
    return;
  }
  // Kept even if the search then fails, so the text is offered again.
  state.search_text = std::move(*text);
  FindAndShow(state, direction);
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
