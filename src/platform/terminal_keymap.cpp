#include "platform/terminal_keymap.h"

#include <cstdlib>

#define NCURSES_WIDECHAR 1
#include <curses.h>

#include "platform/terminfo_capability.h"

namespace tovmu {
namespace {

constexpr Key Ext(std::uint8_t scan_code) {
  return Key::Extended(scan_code);
}

// Keys with a fixed ncurses code.
struct CursesKey {
  int code;
  Key key;
};
const CursesKey kCursesKeys[] = {
    {KEY_F(1), keys::kF1},
    {KEY_F(2), Ext(scan::FunctionKey(2))},
    {KEY_F(3), Ext(scan::FunctionKey(3))},
    {KEY_F(4), Ext(scan::FunctionKey(4))},
    {KEY_F(5), Ext(scan::FunctionKey(5))},
    {KEY_F(6), Ext(scan::FunctionKey(6))},
    {KEY_F(7), Ext(scan::FunctionKey(7))},
    {KEY_F(8), Ext(scan::FunctionKey(8))},
    {KEY_F(9), Ext(scan::FunctionKey(9))},
    {KEY_F(10), Ext(scan::FunctionKey(10))},
    {KEY_F(11), Ext(scan::FunctionKey(11))},
    {KEY_F(12), Ext(scan::FunctionKey(12))},
    {KEY_UP, keys::kUp},
    {KEY_DOWN, keys::kDown},
    {KEY_LEFT, keys::kLeft},
    {KEY_RIGHT, keys::kRight},
    {KEY_HOME, keys::kHome},
    {KEY_END, keys::kEnd},
    {KEY_FIND, keys::kHome},  // the VT220 keypad's Find and Select sit where Home and End are
    {KEY_SELECT, keys::kEnd},
    {KEY_A1, keys::kHome},  // numeric keypad corners: 7 9 / 1 3
    {KEY_A3, keys::kPgUp},
    {KEY_C1, keys::kEnd},
    {KEY_C3, keys::kPgDn},
    {KEY_PPAGE, keys::kPgUp},
    {KEY_NPAGE, keys::kPgDn},
    {KEY_IC, keys::kIns},
    {KEY_DC, keys::kDel},
    {KEY_BTAB, keys::kShiftTab},
    {KEY_BACKSPACE, keys::kBackspace},
    {KEY_ENTER, keys::kEnter},
    {KEY_SUSPEND, keys::kCtrlZ},  // Ctrl-Z, which the Linux console's description names kspd
};

// Keys that terminfo knows by extended names only; their codes differ from TERM to TERM.
struct ExtendedKey {
  const char* capability;
  Key key;
};
const ExtendedKey kExtendedKeys[] = {
    {"kLFT5", keys::kCtrlLeft}, {"kRIT5", keys::kCtrlRight}, {"kHOM5", keys::kCtrlHome},
    {"kEND5", keys::kCtrlEnd},  {"kPRV5", keys::kCtrlPgUp},  {"kNXT5", keys::kCtrlPgDn},
    {"kLFT3", keys::kAltLeft},  {"kRIT3", keys::kAltRight},
};

// What xterm-compatible terminals send, taught to ncurses where the description lacks it:
// under screen or tmux the outer terminal's bytes pass through, whatever TERM says.
struct SequenceKey {
  const char* sequence;
  Key key;
};
const SequenceKey kXtermSequences[] = {
    {"\033[1;5D", keys::kCtrlLeft},   // Ctrl-Left
    {"\033[1;5C", keys::kCtrlRight},  // Ctrl-Right
    {"\033[1;5H", keys::kCtrlHome},   // Ctrl-Home
    {"\033[1;5F", keys::kCtrlEnd},    // Ctrl-End
    {"\033[5;5~", keys::kCtrlPgUp},   // Ctrl-PgUp
    {"\033[6;5~", keys::kCtrlPgDn},   // Ctrl-PgDn
    {"\033[1;3D", keys::kAltLeft},    // Alt-Left
    {"\033[1;3C", keys::kAltRight},   // Alt-Right
    {"\033[H", keys::kHome},          // Home, End outside keypad mode
    {"\033[F", keys::kEnd},
    {"\033OH", keys::kHome},  // Home, End in keypad mode
    {"\033OF", keys::kEnd},
    {"\033[1~", keys::kHome},  // Home, End of screen, tmux, the
                               // Linux console
    {"\033[4~", keys::kEnd},
    {"\033[7~", keys::kHome},  // Home, End of rxvt
    {"\033[8~", keys::kEnd},
    {"\033[A", keys::kUp},  // cursor keys outside keypad mode
    {"\033[B", keys::kDown},
    {"\033[C", keys::kRight},
    {"\033[D", keys::kLeft},
    {"\033OA", keys::kUp},  // cursor keys in keypad mode
    {"\033OB", keys::kDown},
    {"\033OC", keys::kRight},
    {"\033OD", keys::kLeft},
    {"\033OP", keys::kF1},          // F1 of xterm
    {"\033[11~", keys::kF1},        // F1 of rxvt and PuTTY
    {"\033[[A", keys::kF1},         // F1 of the Linux console
    {"\033OR", keys::kF3},          // F3 of xterm
    {"\033[1;2R", keys::kShiftF3},  // Shift-F3 of xterm (its kf15), tmux
    {"\033[25~", keys::kShiftF3},   // Shift-F3 of the Linux console (its kf13)
    {"\033[2~", keys::kIns},
    {"\033[3~", keys::kDel},
    {"\033[5~", keys::kPgUp},
    {"\033[6~", keys::kPgDn},
    {"\033[Z", keys::kShiftTab},
};

bool CodeIsBound(int code) {
  char* bound = keybound(code, 0);
  if (bound == nullptr) {
    return false;
  }
  std::free(bound);
  return true;
}

}  // namespace

TerminalKeymap TerminalKeymap::Resolve() {
  TerminalKeymap map;
  for (const CursesKey& row : kCursesKeys) {
    map.keys_.emplace(row.code, row.key);
  }
  for (const ExtendedKey& row : kExtendedKeys) {
    const char* sequence = StringCapability(row.capability);
    if (sequence == nullptr) {
      continue;
    }
    if (int code = key_defined(sequence); code > 0) {
      map.keys_.emplace(code, row.key);
    }
  }
  // Codes for our own definitions: above every code ncurses uses, and not yet bound.
  int next_code = KEY_MAX + 1;
  for (const SequenceKey& row : kXtermSequences) {
    int code = key_defined(row.sequence);
    if (code > 0) {
      map.keys_.emplace(code, row.key);  // the description's meaning, if any, stays
      continue;
    }
    if (code < 0) {
      continue;  // a prefix of a longer key of this terminal: defining it would shadow that key
    }
    while (CodeIsBound(next_code)) {
      ++next_code;
    }
    if (define_key(row.sequence, next_code) == OK) {
      map.keys_.emplace(next_code, row.key);
      ++next_code;
    }
  }
  return map;
}

std::optional<Key> TerminalKeymap::find(int curses_code) const {
  auto found = keys_.find(curses_code);
  if (found == keys_.end()) {
    return std::nullopt;
  }
  return found->second;
}

}  // namespace tovmu
