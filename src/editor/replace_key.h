// Alt-R: replace a text by another. Two prompts on the status row ("Replace: " with the last
// search text offered again, then "With: " with the last replacement), then every match from
// the cursor to the end of the text, in order: the cursor goes to it, the window follows, the
// match is shown in the highlight colour and "Replace? Y)es N)o A)ll Esc" asks what to do.
// Y replaces it, N leaves it, A replaces it and every match after it without asking, Esc stops
// (what was replaced stays replaced). The search goes on after the text put in, so a
// replacement that holds the search text is not replaced again. A replacement that would make
// a line longer than the typing limit (and longer than it was) is not made and counts as
// skipped, without a question. Under the field lock a match in a field is replaced inside it
// (field_splice.h), so that no other field moves: one that has no room there (or that runs past
// its field's end with a text of another length) is skipped and counted the same way. At the end
// the status row says how many were replaced (and skipped); with no match at all it beeps and says
// "Not found". The whole Alt-R is one undo step. Matching is text_search.h's.
#pragma once

#include <string_view>

#include "editor/editor_state.h"

namespace tovmu {

constexpr std::string_view kReplaceQuestion = "Replace? Y)es N)o A)ll Esc";

void replace_text(EditorState& state);

}  // namespace tovmu
