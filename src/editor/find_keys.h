// The keys that find a text: Ctrl-F asks for it on the status row ("Find: ", the last text
// offered again, prompt text status_prompt.h's) and looks forward from the cursor, a match
// that starts at the cursor included; F3 and Shift-F3 look for the last text again, forward
// from just after the cursor and backward from just before it, without asking. The case of a-z is
// ignored. The cursor lands on the match's first character and the window follows it as it follows
// any cursor move (KeepCursorVisible). Past the last (or first) line the search goes on from the
// other end and the status row says so; a text not found beeps and says "Not found", the
// cursor staying. The search itself is text_search.h's; Alt-R is replace_key.h's.
#pragma once

#include <string_view>

#include "editor/editor_state.h"

namespace tovmu {

constexpr std::string_view kNotFound = "Not found";

// Ctrl-F. Esc, or Enter on an empty text, closes the prompt and nothing else happens.
void find_text(EditorState& state);
// F3 and Shift-F3. With nothing searched for yet they ask as Ctrl-F does.
void find_next(EditorState& state);
void find_previous(EditorState& state);

}  // namespace tovmu
