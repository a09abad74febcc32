#include "editor/key_dispatch.h"

#include <algorithm>
#include <array>

#include "editor/clipboard_keys.h"
#include "editor/cursor_keys.h"
#include "editor/editing_keys.h"
#include "editor/field_keys.h"
#include "editor/find_keys.h"
#include "editor/go_to_line.h"
#include "editor/help_window.h"
#include "editor/line_keys.h"
#include "editor/problem_lines.h"
#include "editor/replace_key.h"
#include "editor/undo_keys.h"
#include "editor/word_moves.h"

namespace tovmu {
namespace {

using Command = void (*)(EditorState&);

struct CharacterKey {
  std::uint8_t code;
  Command run;
};

// One-character keys that are not typed as text (Esc is the dispatch's own).
constexpr CharacterKey kCharacterKeys[] = {
    {keys::kBackspace.code, delete_left},    // delete left / join with the line above
    {keys::kEnter.code, split_line},         // split the line / go to the next line
    {keys::kTab.code, next_tab_stop},        // next tab stop
    {keys::kCtrlY.code, delete_line},        // cut the cursor's line into the clipboard
    {keys::kCtrlN.code, insert_empty_line},  // insert an empty line at the cursor
    {keys::kCtrlP.code, literal_next},       // type the next key as a character
    {keys::kCtrlF.code, find_text},          // find a text
    {keys::kCtrlG.code, go_to_line},         // go to a line by number
    {keys::kCtrlD.code, duplicate_line},     // duplicate the cursor's line
    {keys::kCtrlZ.code, undo_change},        // undo
    {keys::kCtrlR.code, redo_change},        // redo
    {keys::kCtrlK.code, copy_line},          // copy the cursor's line into the clipboard
    {keys::kCtrlU.code, put_lines_back},     // put the clipboard's lines in above the cursor
    {keys::kCtrlT.code, toggle_field_lock},  // lock typing to the cursor's field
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
    {scan::kF4, next_problem_line},        // the next line the save would change
    {scan::kF2, toggle_ruler},             // show or hide the fields' ruler
    {scan::kAltRight, next_field},         // the next field's first column
    {scan::kAltLeft, previous_field},      // the field's first column, or the one before's
};

// The Alt keys of the table above, in its order, so that the keys the editor reads whole from
// a burst are always the ones it has a command for.
constexpr bool HasAltKey(const ExtendedKey& entry) {
  return scan::IsAltKey(entry.scan);
}
constexpr auto kAltKeyCount =
    static_cast<std::size_t>(std::ranges::count_if(kExtendedKeys, HasAltKey));
constexpr std::array<std::uint8_t, kAltKeyCount> kAltKeys = [] {
  std::array<std::uint8_t, kAltKeyCount> alt{};
  std::size_t next = 0;
  for (const ExtendedKey& entry : kExtendedKeys) {
    if (HasAltKey(entry)) {
      alt[next++] = entry.scan;
    }
  }
  return alt;
}();

}  // namespace

constinit const AltKeysInUse kEditorAltKeys{kAltKeys};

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
  ++state.key_number;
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
  if (key.code == keys::kEsc.code) {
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
