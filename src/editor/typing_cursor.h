// The shape of the text cursor while the editor runs: a half-height block in insert mode, an
// underline in overtype mode and after the editor has ended. The shapes are counted from the
// cursor base line, the bottom scan line of the display's character cell (7 on the adapters
// with 8-line cells, 12 elsewhere). Where the cursor stands is the window's (editor_window.h).
#pragma once

#include "shell/console.h"

namespace tovmu {

// The cursor base line for a monitor type code: 7 for types 3, 5 and 10, else 12.
constexpr int CursorBaseLine(int monitor_type) {
  return monitor_type == 3 || monitor_type == 5 || monitor_type == 10 ? 7 : 12;
}

// Scan lines base div 2 .. base in insert mode, base - 1 .. base in overtype mode; the cursor's
// place and visibility stay.
void SetCursorShape(Console& console, int base_line, bool insert_mode);

// The underline, base - 1 .. base: the editor's shape at the start of a call and after it.
void SetUnderlineCursor(Console& console, int base_line);

}  // namespace tovmu
