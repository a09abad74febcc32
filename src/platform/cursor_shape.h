// The hardware cursor's shape on a terminal: the PC sets it by scan lines, terminals offer a
// block or an underline.
#pragma once

#include "platform/text_screen.h"

namespace tovmu {

// A block when the cursor covers at least half of the cell, or when the start line lies below
// the stop line (the PC then draws it in two parts, wrapping round the cell); otherwise an
// underline. The default 6-7 is an underline, 0-7 a block.
constexpr bool IsBlockCursor(const CursorState& cursor) {
  if (cursor.start_line > cursor.stop_line) {
    return true;
  }
  return cursor.stop_line - cursor.start_line + 1 >= 4;
}

}  // namespace tovmu
