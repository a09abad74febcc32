// The editor's status line on screen row 1: the fixed texts drawn at the start of each call,
// the typing-mode field that Ins redraws, and the cursor's line and column numbers written at
// every end of step. The editing window below it is editor_window.h's.
#pragma once

#include <string_view>

#include "support/direct_video.h"

namespace tovmu {

class StatusLine {
 public:
  explicit StatusLine(DirectVideo& video) : video_(video) {}

  // The whole line in its order: blanks, "L", "C", the typing mode, "Editing: " and the file
  // name, "Alt-H=Help", "ESC=Exit". A file name that reaches past column 59 is covered by the
  // last two; one that passes column 80 goes on into row 2, which the window's first full
  // redraw covers.
  void draw_fixed_texts(std::string_view file_name, bool insert_mode);
  // "INS" in insert mode, three blanks in overtype mode.
  void show_typing_mode(bool insert_mode);
  // The line number at column 2 and the column number at column 12, each with one blank
  // before and blanks after that wipe the digits of a longer number shown before.
  void show_position(int line, int column);

 private:
  DirectVideo& video_;
};

}  // namespace tovmu
