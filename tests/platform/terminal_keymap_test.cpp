/*
 * Runs the byte sequences of several terminal types through ncurses and the key map, and compares
 * the outcome with the program's keys. For each type a screen is opened, Resolve builds the map,
 * key_defined turns a sequence into an ncurses key code, and the map turns that code into a Key.
 * The ncurses calls work on the current screen, so the screen object has to be open before them
 * and outlive them. The terminfo descriptions of the tested types must be installed, or the tests
 * fail before any key is looked up.
 */
#include "platform/terminal_keymap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// Has to stand before curses.h, which reads it to decide whether to declare the wide-character
// functions.
#define NCURSES_WIDECHAR 1
#include <curses.h>

namespace tovmu {
namespace {

// An ncurses screen for a terminal type, writing to /dev/null: enough to load the type's
// description and key table the way the terminal display does.
class TerminalTypeScreen {
 public:
  explicit TerminalTypeScreen(const char* type)
      : out_(std::fopen("/dev/null", "w")), in_(std::fopen("/dev/null", "r")) {
    // Must precede newterm, which loads the description: without it, ncurses leaves out the
    // extended capabilities, where xterm's description keeps keys such as Ctrl-Left.
    use_extended_names(TRUE);
    // Unlike initscr, newterm takes the type as an argument and returns null on failure instead of
    // ending the process, so a missing description becomes a test failure.
    screen_ = newterm(type, out_, in_);
    if (screen_ != nullptr) {
      // Turning the keypad on builds the table of sequences that key_defined searches. newterm has
      // just made this screen current, so stdscr is its window.
      keypad(stdscr, TRUE);
    }
  }
  ~TerminalTypeScreen() {
    // The streams are closed last because endwin still writes to the output. When newterm failed
    // there is no screen to end, but the streams still need closing.
    if (screen_ != nullptr) {
      endwin();
      delscreen(screen_);
    }
    std::fclose(out_);
    std::fclose(in_);
  }
  bool ok() const { return screen_ != nullptr; }

 private:
  std::FILE* out_;
  std::FILE* in_;
  SCREEN* screen_ = nullptr;
};

struct Case {
  const char* sequence;
  Key key;
  const char* name;
};

// The bytes each terminal sends for the keys the program uses, and what they must become.
const Case kXtermCases[] = {
    {"\033OP", keys::kF1, "F1"},
    {"\033OA", keys::kUp, "Up, keypad mode"},
    {"\033[B", keys::kDown, "Down"},
    {"\033[1;5D", Key::Extended(scan::kCtrlLeft), "Ctrl-Left"},
    {"\033[1;5C", Key::Extended(scan::kCtrlRight), "Ctrl-Right"},
    {"\033OH", keys::kHome, "Home, keypad mode"},
    {"\033[H", keys::kHome, "Home"},
    {"\033OF", keys::kEnd, "End, keypad mode"},
    {"\033[1;5H", Key::Extended(scan::kCtrlHome), "Ctrl-Home"},
    {"\033[1;5F", Key::Extended(scan::kCtrlEnd), "Ctrl-End"},
    {"\033[5~", keys::kPgUp, "PgUp"},
    {"\033[6~", keys::kPgDn, "PgDn"},
    {"\033[5;5~", Key::Extended(scan::kCtrlPgUp), "Ctrl-PgUp"},
    {"\033[6;5~", Key::Extended(scan::kCtrlPgDn), "Ctrl-PgDn"},
    {"\033[2~", keys::kIns, "Ins"},
    {"\033[3~", keys::kDel, "Del"},
    {"\033[Z", Key::Extended(scan::kShiftTab), "Shift-Tab"},
    {"\177", keys::kBackspace, "Backspace"},
    {"\033OR", Key::Extended(scan::kF3), "F3"},
    {"\033[1;2R", Key::Extended(scan::kShiftF3), "Shift-F3"},
    {"\033OQ", keys::kF2, "F2"},
    {"\033[1;3C", keys::kAltRight, "Alt-Right"},
    {"\033[1;3D", keys::kAltLeft, "Alt-Left"},
};
// Used for both tmux-256color and screen. Home and End are the numbered sequences 1~ and 4~ here,
// where the xterm table has the letters H and F.
const Case kScreenLikeCases[] = {
    {"\033OP", keys::kF1, "F1"},
    {"\033[1~", keys::kHome, "Home"},
    {"\033[4~", keys::kEnd, "End"},
    {"\033[1;5D", Key::Extended(scan::kCtrlLeft), "Ctrl-Left of the outer terminal"},
    {"\033[1;5F", Key::Extended(scan::kCtrlEnd), "Ctrl-End of the outer terminal"},
    {"\033[6;5~", Key::Extended(scan::kCtrlPgDn), "Ctrl-PgDn of the outer terminal"},
    {"\033[Z", Key::Extended(scan::kShiftTab), "Shift-Tab"},
    {"\033[3~", keys::kDel, "Del"},
    {"\033OR", Key::Extended(scan::kF3), "F3"},
    {"\033[1;2R", Key::Extended(scan::kShiftF3), "Shift-F3 of the outer terminal"},
    {"\033OQ", keys::kF2, "F2"},
    {"\033[1;3C", keys::kAltRight, "Alt-Right of the outer terminal"},
    {"\033[1;3D", keys::kAltLeft, "Alt-Left of the outer terminal"},
};
// The function keys have a doubled bracket here, and Shift-Tab is Esc followed by a Tab. Octal 032
// is 26: the description gives that byte a key code of its own, so the map has to turn it back
// into the character Ctrl-Z.
const Case kLinuxCases[] = {
    {"\033[[A", keys::kF1, "F1"},
    {"\033[A", keys::kUp, "Up"},
    {"\033[1~", keys::kHome, "Home"},
    {"\033[4~", keys::kEnd, "End"},
    {"\033[6~", keys::kPgDn, "PgDn"},
    {"\033\t", Key::Extended(scan::kShiftTab), "Shift-Tab"},
    {"\033[[C", Key::Extended(scan::kF3), "F3"},
    {"\033[25~", Key::Extended(scan::kShiftF3), "Shift-F3"},
    {"\032", Key::Char(26), "Ctrl-Z, named as the suspend key"},
    {"\033[[B", keys::kF2, "F2"},
    // The console itself switches consoles on Alt-Left and Alt-Right; an xterm-like terminal
    // that says it is one sends these.
    {"\033[1;3C", keys::kAltRight, "Alt-Right of an xterm-like terminal"},
    {"\033[1;3D", keys::kAltLeft, "Alt-Left of an xterm-like terminal"},
};

// A failed ASSERT returns from this function only, so a caller that checks two types still goes on
// to the second. The screen is deleted on return, before the next type's screen is opened.
void ExpectKeys(const char* type, const Case* begin, const Case* end) {
  TerminalTypeScreen screen(type);
  ASSERT_TRUE(screen.ok()) << "no terminal description for " << type;
  TerminalKeymap map = TerminalKeymap::Resolve();
  for (const Case* c = begin; c != end; ++c) {
    // key_defined gives 0 for an unknown sequence and -1 for one that is only the beginning of
    // longer ones, so requiring a code above 0 rules out both.
    int code = key_defined(c->sequence);
    ASSERT_GT(code, 0) << type << ": " << c->name << " is not a key";
    EXPECT_EQ(map.find(code), c->key) << type << ": " << c->name;
  }
}

TEST(TerminalKeymap, XtermAndTmuxKeys) {
  ExpectKeys("xterm-256color", std::begin(kXtermCases), std::end(kXtermCases));
  ExpectKeys("tmux-256color", std::begin(kScreenLikeCases), std::end(kScreenLikeCases));
}

TEST(TerminalKeymap, ScreenTakesTheOuterTerminalsCtrlKeys) {
  ExpectKeys("screen", std::begin(kScreenLikeCases), std::end(kScreenLikeCases));
}

TEST(TerminalKeymap, LinuxConsoleKeys) {
  ExpectKeys("linux", std::begin(kLinuxCases), std::end(kLinuxCases));
}

}  // namespace
}  // namespace tovmu
