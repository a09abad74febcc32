// The editor's status line on screen row 1: the fixed texts drawn at the start of each call,
// the typing-mode field that Ins and Ctrl-T redraw, the cursor's line and column numbers written
// at every end of step, the cursor's field while the ruler shows, and the short messages (a search
// that found nothing, a count of replacements) that stand right of the typing mode until the next
// key. The prompts that take the whole row for a while are status_prompt.h's; the editing window
// below is editor_window.h's.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_screen.h"
#include "support/direct_video.h"

namespace tovmu {

// Where the status line stands, and its colours, which the prompts on its row use too.
constexpr int kStatusRow = 1;
constexpr int kStatusColumns = TextScreen::kColumns;
constexpr int kStatusTextColours = 0x74;    // red on light grey
constexpr int kStatusNumberColours = 0x70;  // black on light grey

class StatusLine {
 public:
  explicit StatusLine(DirectVideo& video) : video_(video) {}

  // The whole line in its order: blanks, "L", "C", the typing mode, "Editing: " and the file
  // name, "Alt-H=Help", "ESC=Exit". A file name that reaches past column 59 is covered by the
  // last two; one that passes column 80 goes on into row 2, which the window's first full
  // redraw covers.
  void draw_fixed_texts(std::string_view file_name, bool insert_mode);
  // The fixed texts again, with the file name of the last draw_fixed_texts (after a prompt or
  // a message covered them).
  void redraw_fixed_texts(bool insert_mode) { draw_fixed_texts(file_name_, insert_mode); }
  // "INS" in insert mode ("FLD" while the field lock is on), three blanks in overtype mode.
  void show_typing_mode(bool insert_mode);
  // The field lock, which the typing mode shows from the next show_typing_mode on.
  void set_field_lock(bool on) { field_lock_ = on; }
  // The cursor's field in columns 26-33 (`text` cut or blank-padded to them), or blanks for an
  // empty text. Not while a message stands there: the next step after it shows the field.
  void show_field(std::string_view text);
  // The line number at column 2 and the column number at column 12, each with one blank
  // before and blanks after. Each number's whole field (columns 2-10, 12-21) is cleared
  // first, so no digit of a longer number shown before stays; a number too long for its
  // field loses blanks after it, never the texts beside it.
  void show_position(int line, int column);

  // A message in columns 26-80, where the file name and the key hints stand, until
  // redraw_fixed_texts; the line and column numbers and the typing mode stay in view.
  void show_message(std::string_view message);
  bool message_shown() const { return message_shown_; }
  // The row is about to show a prompt, or shows the fixed texts again.
  void forget_message() { message_shown_ = false; }

 private:
  DirectVideo& video_;
  std::string file_name_;
  bool message_shown_ = false;
  bool field_lock_ = false;
};

}  // namespace tovmu
