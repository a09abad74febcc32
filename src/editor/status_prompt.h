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

// Shows `prompt` with `initial` after it, ready to be edited: typed characters go on the end,
// Backspace takes the last one off, Enter gives the text, Esc (or an Alt letter: an Esc with a
// letter right behind it) gives nothing. Other keys are ignored. The text is at most kTypingLimit
// characters; the row shows its end when it is longer than the row has room for.
std::optional<std::string> PromptText(EditorState& state, std::string_view prompt,
                                      std::string_view initial);

// Shows `question` and returns the first key that is one of `answers` (letters in either
// case, given in upper case) or Esc (an Alt letter counting as Esc); every other key is
// ignored. The cursor stays where the caller put it. The row is left showing the question:
// the caller's next question or RestoreStatusRow replaces it.
Key PromptKey(EditorState& state, std::string_view question, std::string_view answers);

// The status line again after a prompt: the fixed texts; the numbers come at the end of step.
void RestoreStatusRow(EditorState& state);

}  // namespace tovmu
