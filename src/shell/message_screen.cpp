/*
 * Prints paragraphs in order through print_wrapped, then pauses for a key; with no paragraphs only
 * the pause remains.
 */
#include "shell/message_screen.h"

#include "shell/frame.h"
#include "shell/input_field.h"
#include "shell/word_wrap.h"

namespace tovmu {

void show_message(Session& session, std::initializer_list<std::string_view> paragraphs) {
  for (std::string_view paragraph : paragraphs) {
    print_wrapped(session.console, paragraph);
  }
  // No rows are cleared beforehand here, so the pause blanks its own; after plain press_a_key, old
  // text could remain beside the prompt.
  press_a_key_on_cleared_rows(session);
}

void show_message(Session& session, const std::vector<std::string>& paragraphs) {
  for (const std::string& paragraph : paragraphs) {
    print_wrapped(session.console, paragraph);
  }
  press_a_key_on_cleared_rows(session);
}

void show_message_in_work_region(Session& session, int row,
                                 std::initializer_list<std::string_view> paragraphs) {
  clear_work_region(session);
  // show_message starts at the cursor's row, so the cursor is placed last, after the clearing.
  session.console.locate(row, 1);
  show_message(session, paragraphs);
}

void show_message_in_work_region(Session& session, int row,
                                 const std::vector<std::string>& paragraphs) {
  clear_work_region(session);
  session.console.locate(row, 1);
  show_message(session, paragraphs);
}

}  // namespace tovmu
