// A message of ours and the key that closes it: the paragraphs in whole words on cleared rows,
// then "Press a key". Where the message stands (a cleared work region, the rows under a
// prompt) is the caller's; the breaking into rows is word_wrap.h's.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "shell/session.h"

namespace tovmu {

// From column 1 of the cursor's row: each paragraph on rows of its own (print_wrapped), an
// empty row, and "Press a key" from column 31, every row written to its last column in the
// current colours; then waits for one key.
void show_message(Session& session, std::initializer_list<std::string_view> paragraphs);
void show_message(Session& session, const std::vector<std::string>& paragraphs);

// The frame's work region cleared (frame.h), then the message as above from column 1 of `row`.
void show_message_in_work_region(Session& session, int row,
                                 std::initializer_list<std::string_view> paragraphs);
void show_message_in_work_region(Session& session, int row,
                                 const std::vector<std::string>& paragraphs);

}  // namespace tovmu
