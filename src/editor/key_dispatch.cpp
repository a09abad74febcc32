#include "editor/key_dispatch.h"

#include "editor/cursor_keys.h"
#include "editor/editing_keys.h"
#include "editor/find_keys.h"
#include "editor/go_to_line.h"
#include "editor/help_window.h"
#include "editor/line_keys.h"
#include "editor/replace_key.h"
#include "editor/undo_keys.h"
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
    {6, find_text},           // Ctrl-F: find a text
    {7, go_to_line},          // Ctrl-G: go to a line by number
    {4, duplicate_line},      // Ctrl-D: duplicate the cursor's line
    {26, undo_change},        // Ctrl-Z: undo
    {18, redo_change},        // Ctrl-R: redo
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
    {scan::kF3, find_next},                // the last search text again, forward
    {scan::kShiftF3, find_previous},       // the last search text again, backward
    {scan::kAltR, replace_text},           // replace a text
};

}  // namespace

UndoRun UndoRunOf(const EditorState& state, Key key) {
  const int column = state.params.cursorCol;
  if (key.extended()) {
    const bool within_line = column <= state.cursor_line_length();
    return key.scan == scan::kDel && within_line ? UndoRun::kDelete : UndoRun::kNone;
  }
  if (key.code >= state.lowest_text_code) {
    return UndoRun::kTyping;
  }
  return key.code == keys::kBackspace.code && column > 1 ? UndoRun::kBackspace : UndoRun::kNone;
}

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
