/*
 * Turns insert mode and a base line into scan lines: base 7 gives 3 .. 7 or 6 .. 7.
 */
#include "editor/typing_cursor.h"

namespace tovmu {

void SetCursorShape(Console& console, int base_line, bool insert_mode) {
  if (insert_mode) {
    console.cursor_shape(base_line / 2, base_line);
    return;
  }
  SetUnderlineCursor(console, base_line);
}

void SetUnderlineCursor(Console& console, int base_line) {
  console.cursor_shape(base_line - 1, base_line);
}

}  // namespace tovmu
