// The editor's parameter record: signed 16-bit fields shared with the caller for the whole run.
// The caller fills the window size, wrap margin, tab width, text colour and frame flag before a
// call; the editor sets the window position and the cursor fields afresh at the start of each
// call and keeps `linesInUse` up to date while editing. `insertState` is the one field that
// carries something from one call to the next: the typing mode (-1 insert, 1 overtype; 0, as
// before the first call, means insert). The per-call state that is not part of the record lives
// in editor_state.h.
#pragma once

#include <cstdint>

namespace tovmu {

struct EditorParams {
  std::int16_t windowRows = 0;   // text rows of the editing window (the editor sets 24)
  std::int16_t windowCols = 0;   // columns of the editing window (the editor sets 80)
  std::int16_t wrapMargin = 0;   // word-wrap margin; 0: no wrapping (the only value used)
  std::int16_t tabWidth = 0;     // distance between tab stops; a value below 1 is taken as 1
  std::int16_t textAttr = 0;     // attribute of the window's text (low byte)
  std::int16_t frameFlag = 0;    // frame round the window; 0: none (the only value used)
  std::int16_t windowLeft = 0;   // screen column of the window's first column
  std::int16_t firstCol = 0;     // text column shown in the window's first column
  std::int16_t cursorCol = 0;    // text column of the cursor
  std::int16_t windowTop = 0;    // screen row of the window's first row
  std::int16_t topLine = 0;      // line shown in the window's first row
  std::int16_t cursorLine = 0;   // line of the cursor
  std::int16_t insertState = 0;  // -1 insert, 1 overtype; 0 on entry means insert
  std::int16_t linesInUse = 0;   // last line in use; 0 when the array holds no text
};

// The typing modes, as `insertState` holds them.
constexpr int kInsertMode = -1;
constexpr int kOvertypeMode = 1;

}  // namespace tovmu
