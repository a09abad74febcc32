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

namespace scan_more {
constexpr std::uint8_t kF2 = 60;  // F2-F10 follow F1 in order
constexpr std::uint8_t kF11 = 133;
constexpr std::uint8_t kF12 = 134;
}  // namespace scan_more

// Keys with a fixed ncurses code.
struct CursesKey {
  int code;
  Key key;
};
const CursesKey kCursesKeys[] = {
    {KEY_F(1), keys::kF1},
    {KEY_F(2), Ext(scan_more::kF2)},
    {KEY_F(3), Ext(scan_more::kF2 + 1)},
    {KEY_F(4), Ext(scan_more::kF2 + 2)},
    {KEY_F(5), Ext(scan_more::kF2 + 3)},
    {KEY_F(6), Ext(scan_more::kF2 + 4)},
    {KEY_F(7), Ext(scan_more::kF2 + 5)},
    {KEY_F(8), Ext(scan_more::kF2 + 6)},
    {KEY_F(9), Ext(scan_more::kF2 + 7)},
    {KEY_F(10), Ext(scan_more::kF2 + 8)},
    {KEY_F(11), Ext(scan_more::kF11)},
    {KEY_F(12), Ext(scan_more::kF12)},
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
    {KEY_BTAB, Ext(scan::kShiftTab)},
    {KEY_BACKSPACE, keys::kBackspace},
    {KEY_ENTER, keys::kEnter},
    {KEY_SUSPEND, Key::Char(26)},  // Ctrl-Z, which the Linux console's description names kspd
};

// Keys that terminfo knows by extended names only; their codes differ from TERM to TERM.
struct ExtendedKey {
  const char* capability;
  Key key;
};
const ExtendedKey kExtendedKeys[] = {
    {"kLFT5", Ext(scan::kCtrlLeft)}, {"kRIT5", Ext(scan::kCtrlRight)},
    {"kHOM5", Ext(scan::kCtrlHome)}, {"kEND5", Ext(scan::kCtrlEnd)},
    {"kPRV5", Ext(scan::kCtrlPgUp)}, {"kNXT5", Ext(scan::kCtrlPgDn)},
};

// What xterm-compatible terminals send, taught to ncurses where the description lacks it:
// under screen or tmux the outer terminal's bytes pass through, whatever TERM says.
struct SequenceKey {
  const char* sequence;
  Key key;
};
const SequenceKey kXtermSequences[] = {
    {"\033[1;5D", Ext(scan::kCtrlLeft)},   // Ctrl-Left
    {"\033[1;5C", Ext(scan::kCtrlRight)},  // Ctrl-Right
    {"\033[1;5H", Ext(scan::kCtrlHome)},   // Ctrl-Home
    {"\033[1;5F", Ext(scan::kCtrlEnd)},    // Ctrl-End
    {"\033[5;5~", Ext(scan::kCtrlPgUp)},   // Ctrl-PgUp
    {"\033[6;5~", Ext(scan::kCtrlPgDn)},   // Ctrl-PgDn
    {"\033[H", keys::kHome},               // Home, End outside keypad mode
    {"\033[F", keys::kEnd},
    {"\033OH", keys::kHome},  // Home, End in keypad mode
    {"\033OF", keys::kEnd},
    {"\033[1~", keys::kHome},  // Home, End of screen, tmux, the Linux console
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
    {"\033OP", keys::kF1},               // F1 of xterm
    {"\033[11~", keys::kF1},             // F1 of rxvt and PuTTY
    {"\033[[A", keys::kF1},              // F1 of the Linux console
    {"\033OR", Ext(scan::kF3)},          // F3 of xterm
    {"\033[1;2R", Ext(scan::kShiftF3)},  // Shift-F3 of xterm (its kf15), tmux
    {"\033[25~", Ext(scan::kShiftF3)},   // Shift-F3 of the Linux console (its kf13)
    {"\033[2~", keys::kIns},
    {"\033[3~", keys::kDel},
    {"\033[5~", keys::kPgUp},
    {"\033[6~", keys::kPgDn},
    {"\033[Z", Ext(scan::kShiftTab)},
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
