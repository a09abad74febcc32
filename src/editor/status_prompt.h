// The prompts the editor shows on its status row: a line of text to type (the search text, its
// replacement, a line number) and a question answered with one key. A prompt takes the whole
// row while it is open and reads its keys itself; when it closes, the row shows the status
// line again (the numbers follow at the end of the step). The status line proper and its
// short messages are status_line.h's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "editor/editor_state.h"
#include "platform/key.h"

namespace tovmu {

// Shows `prompt` with `offered` after it in kOfferedColours, as a text offered, not yet typed:
// Enter takes it as it is; a typed character replaces it (as a selected text is replaced),
// Backspace removes it, Right or End keep it for editing. After that typed characters go on
// the end, Backspace takes the last one off, Enter gives the text. Esc gives nothing. A paste
// types its characters as far as the text holds; its Tabs and line ends are left out (a line
// end never answers the prompt). Alt keys, whole however fast they came, and other keys are
// ignored. The text is at most kTypingLimit characters; the row shows its end when it is
// longer than the row has room for.
std::optional<std::string> PromptText(EditorState& state, std::string_view prompt,
                                      std::string_view offered);
// Light grey on black: the reverse of the typed text's colours, as a selection shows.
constexpr int kOfferedColours = 0x07;

// Shows `question` and returns the first key that is one of `answers` (letters in either
// case, given in upper case) or Esc; every other key, Alt keys and pastes included, is
// ignored. The cursor stays where the caller put it. The row is left showing the question:
// the caller's next question or RestoreStatusRow replaces it.
Key PromptKey(EditorState& state, std::string_view question, std::string_view answers);

// The status line again after a prompt: the fixed texts; the numbers come at the end of step.
void RestoreStatusRow(EditorState& state);

}  // namespace tovmu
