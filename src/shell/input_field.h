// Input fields and the "press a key" pauses: every answer the operator types comes from here.
#pragma once

#include <string>
#include <string_view>

#include "shell/session.h"

namespace tovmu {

// Whether an answer to a "( ENTER ) = yes" or "(Y/N)" question is the no: "N" or "n" alone.
// Every other answer, Enter alone included, is a yes.
constexpr bool AnswerIsNo(std::string_view answer) {
  return answer == "N" || answer == "n";
}

// Remembers the cursor's row and column as the field start.
void save_cursor(Session& session);

// Reads keys into the session's answer until ENTER, echoing them at the cursor; at most
// session.input_width characters, a further one is refused with a beep. A paste types its
// characters as far as the field holds (one beep for the rest); its line ends, Tabs and other
// control codes are left out, so a paste never answers. The other readers here drop pastes.
const std::string& read_answer(Session& session);

// A field of `width` blanks in white on red at the cursor, then read_answer. After ENTER the
// colours are light cyan on blue and the cursor is hidden.
const std::string& input_field(Session& session, int width);

// One key, read without echo while the cursor shows; the cursor is hidden again after it.
Key read_single_key(Session& session);

// An empty line, then "Press a key" from column 31; waits for one key.
void press_a_key(Session& session);
// The same, with the rest of the cursor's row and the prompt's row blanked to their last column.
void press_a_key_on_cleared_rows(Session& session);
// The same with "Press a Key", then clears the print region.
void press_a_key_and_clear(Session& session);

}  // namespace tovmu
