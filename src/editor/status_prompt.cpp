/*
 * Runs the status row's prompts as blocking loops that read keys until one settles the answer. The
 * text prompt repaints the whole row from its own string before each key, so the string holds the
 * answer and the row only mirrors it. Both prompts drop the message flag before painting, and
 * neither puts the row back on return: the caller does that through RestoreStatusRow.
 */
#include "editor/status_prompt.h"

#include "editor/status_line.h"
#include "support/text_writers.h"

namespace tovmu {
namespace {

void DrawRow(EditorState& state, std::string_view prompt, std::string_view text, bool offered) {
  state.status.forget_message();
  PrintAt(state.video, std::string(kStatusColumns, ' '), kStatusRow, 1, kStatusTextColours);
  PrintAt(state.video, prompt, kStatusRow, 1, kStatusTextColours);
  // The end of the text in view, with room for the cursor after it.
  const auto room = static_cast<std::size_t>(kStatusColumns - static_cast<int>(prompt.size()) - 1);
  // With a prompt of 9 characters on 80 columns the room is 70: a text of 75 loses its first 5
  // here, and the cursor lands on column 80, still on the row.
  if (text.size() > room) {
    text.remove_prefix(text.size() - room);
  }
  const int text_column = static_cast<int>(prompt.size()) + 1;
  PrintAt(state.video, text, kStatusRow, text_column,
          offered ? kOfferedColours : kStatusNumberColours);
  state.console.locate(kStatusRow, text_column + static_cast<int>(text.size()));
  state.console.show_cursor(true);
}

// Where Esc goes back to the text, an Alt key from a burst is taken whole (and ignored), so
// that its letter never lands in the prompt or the text.
constexpr KeyReading kPromptReading{.bursts_whole = true, .takes_pastes = true};
constexpr KeyReading kQuestionReading{.bursts_whole = true};

char UpperCase(std::uint8_t code) {
  return static_cast<char>(code >= 'a' && code <= 'z' ? code - 32 : code);
}

}  // namespace

std::optional<std::string> PromptText(EditorState& state, std::string_view prompt,
                                      std::string_view offered) {
  // Cutting the offer to the limit first keeps the text within it from the start, since the check
  // further down only stops growth.
  std::string text(offered.substr(0, kTypingLimit));
  bool is_offered = !text.empty();
  for (;;) {
    DrawRow(state, prompt, text, is_offered);
    const Key key = state.console.wait_key(kPromptReading);
    if (key == keys::kEsc) {
      return std::nullopt;
    }
    if (key == keys::kRight || key == keys::kEnd) {
      is_offered = false;
      continue;
    }
    // This must come before the Enter test: a pasted line end is dropped here and so cannot close
    // the prompt.
    if (key.extended() || (key.pasted() && key.code < kFirstTextCode)) {
      continue;
    }
    if (key.code == keys::kEnter.code) {
      return text;
    }
    // Other control codes, such as a typed Tab, leave the offer standing.
    const bool replaces = key.code == keys::kBackspace.code || key.code >= kFirstTextCode;
    if (is_offered && replaces) {
      text.clear();
      is_offered = false;
      // Backspace has done its work by clearing the offer; a typed character goes on below to
      // become the new text's first.
      if (key.code == keys::kBackspace.code) {
        continue;
      }
    }
    if (key.code == keys::kBackspace.code) {
      if (!text.empty()) {
        text.pop_back();
      }
      continue;
    }
    // At the limit further characters are dropped without a sign, while Backspace and Enter still
    // work.
    if (key.code >= kFirstTextCode && text.size() < static_cast<std::size_t>(kTypingLimit)) {
      text += static_cast<char>(key.code);
    }
  }
}

Key PromptKey(EditorState& state, std::string_view question, std::string_view answers) {
  state.status.forget_message();
  PrintAt(state.video, std::string(kStatusColumns, ' '), kStatusRow, 1, kStatusTextColours);
  PrintAt(state.video, question, kStatusRow, 1, kStatusTextColours);
  for (;;) {
    const Key key = state.console.wait_key(kQuestionReading);
    if (key == keys::kEsc) {
      return keys::kEsc;
    }
    if (key.extended()) {
      continue;
    }
    // The key is raised to upper case before the search, so `answers` must be given in capitals:
    // "YNA" accepts both n and N.
    if (answers.find(UpperCase(key.code)) != std::string_view::npos) {
      return Key::Char(static_cast<std::uint8_t>(UpperCase(key.code)));
    }
  }
}

void RestoreStatusRow(EditorState& state) {
  state.status.redraw_fixed_texts(state.insert_mode());
}

}  // namespace tovmu
