#include "shell/input_field.h"

#include "shell/frame.h"

namespace tovmu {
namespace {

// Removes the last echoed character: left, a blank over it, left again.
constexpr char kEraseSequence[] = {control_code::kCursorLeft, ' ', control_code::kCursorLeft, 0};

// `clear_rows`: the empty row and the prompt's row are blanked to their last column, for the
// screens that print over what stood there before.
void PressAKey(Session& session, std::string_view text, bool clear_rows = false) {
  Console& console = session.console;
  if (clear_rows) {
    console.clear_to_row_end();
  }
  console.print_line();
  console.print(std::string(30, ' '));
  console.print(text);
  if (clear_rows) {
    console.clear_to_row_end();
  }
  read_single_key(session);
}

}  // namespace

Key read_single_key(Session& session) {
  Console& console = session.console;
  console.show_cursor(true);
  Key key = console.wait_key();
  console.show_cursor(false);
  return key;
}

void save_cursor(Session& session) {
  session.field_row = session.console.row();
  session.field_column = session.console.column();
}

const std::string& read_answer(Session& session) {
  Console& console = session.console;
  std::string& answer = session.answer;
  answer.clear();
  std::uint8_t paste_cut = 0;  // the paste that has already beeped at a full field
  for (;;) {
    console.show_cursor(true);
    Key key = console.wait_key(KeyReading{.takes_pastes = true});
    if (key.pasted()) {
      // A paste fills the field as far as it holds, once beeping at what it loses; its line
      // ends and other control codes never answer or edit it.
      if (key.code < kFirstTextCode) {
        continue;
      }
      if (static_cast<int>(answer.size()) >= session.input_width) {
        if (paste_cut != key.paste) {
          paste_cut = key.paste;
          console.beep();
        }
        continue;
      }
    }
    if (key.extended()) {
      if (key.scan == scan::kLeft) {
        key = keys::kBackspace;
      } else if (key.scan == scan::kRight) {
        key = Key::Char(' ');
      } else {
        continue;
      }
    }
    if (key == keys::kBackspace) {
      if (!answer.empty()) {
        answer.pop_back();
        console.print(kEraseSequence);
      }
      continue;
    }
    if (key == keys::kEnter) {
      console.show_cursor(false);
      console.colour(colours::kLightCyan, colours::kBlue);
      return answer;
    }
    if (static_cast<int>(answer.size()) >= session.input_width) {
      console.beep();
      continue;
    }
    answer += static_cast<char>(key.code);
    console.print(std::string_view(&answer.back(), 1));
  }
}

const std::string& input_field(Session& session, int width) {
  Console& console = session.console;
  console.colour(colours::kWhite, colours::kRed);
  session.input_width = width;
  // Saved before the blanks are printed, since printing moves the cursor and typing must begin at
  // the field's start.
  save_cursor(session);
  console.print(std::string(static_cast<std::size_t>(width), ' '));
  console.locate(session.field_row, session.field_column);
  return read_answer(session);
}

void press_a_key(Session& session) {
  PressAKey(session, "Press a key");
}

void press_a_key_on_cleared_rows(Session& session) {
  PressAKey(session, "Press a key", true);
}

void press_a_key_and_clear(Session& session) {
  PressAKey(session, "Press a Key");
  session.console.cls();
}

}  // namespace tovmu
