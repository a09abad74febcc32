#include "editor/key_dispatch.h"

#include "editor/cursor_keys.h"
#include "editor/editing_keys.h"
#include "editor/help_window.h"
#include "editor/line_keys.h"
#include "editor/word_moves.h"

namespace tovmu {
namespace {

constexpr std::uint8_t kEscCode = 27;

using Command = void (*)(EditorState&);

struct CharacterKey {
  std::uint8_t code;
  Command run;
};

// One-character keys that are not typed as text (Esc is the dispatch's own).
constexpr CharacterKey kCharacterKeys[] = {
    {8, delete_left},         // Backspace: delete left / join with the line above
    {13, split_line},         // Enter: split the line / go to the next line
    {9, next_tab_stop},       // Tab
    {25, delete_line},        // Ctrl-Y: delete the cursor's line
    {14, insert_empty_line},  // Ctrl-N: insert an empty line at the cursor
    {16, literal_next},       // Ctrl-P: type the next key as a character
};

void ShowHelp(EditorState& state) {
  ShowHelpWindow(state.video, state.console);
}

struct ExtendedKey {
  std::uint8_t scan;
  Command run;
};

constexpr ExtendedKey kExtendedKeys[] = {
    {scan::kAltH, ShowHelp},               // help window
    {scan::kUp, line_up},                  // line up
    {scan::kDown, line_down},              // line down
    {scan::kLeft, column_left},            // column left
    {scan::kRight, column_right},          // column right
    {scan::kCtrlLeft, word_left},          // word left
    {scan::kCtrlRight, word_right},        // word right
    {scan::kHome, line_home},              // first non-blank / column 1
    {scan::kEnd, line_end},                // after the end of the line
    {scan::kCtrlHome, window_top},         // top row of the window
    {scan::kCtrlEnd, window_bottom},       // bottom row of the window
    {scan::kPgUp, page_up},                // previous page
    {scan::kPgDn, page_down},              // next page
    {scan::kCtrlPgUp, text_start},         // start of the text
    {scan::kCtrlPgDn, text_end},           // end of the text
    {scan::kIns, toggle_typing_mode},      // insert / overtype
    {scan::kDel, delete_at_cursor},        // delete at cursor / join with the next line
    {scan::kShiftTab, previous_tab_stop},  // back to the previous tab stop
};

}  // namespace

KeyOutcome DispatchKey(EditorState& state, Key key) {
  if (key.extended()) {
    for (const ExtendedKey& entry : kExtendedKeys) {
      if (entry.scan == key.scan) {
        entry.run(state);
        break;
      }
    }
    return KeyOutcome::kEdited;
  }
  if (key.code >= state.lowest_text_code) {
    type_character(state, key.code);
    return KeyOutcome::kEdited;
  }
  if (key.code == kEscCode) {
    return KeyOutcome::kEndEdit;
  }
  for (const CharacterKey& entry : kCharacterKeys) {
    if (entry.code == key.code) {
      entry.run(state);
      break;
    }
  }
  return KeyOutcome::kEdited;
}

}  // namespace tovmu
