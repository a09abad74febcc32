// The key table, end to end: the bytes each kind of terminal sends go into a pty, the terminal
// display decodes them, and the test-only key_echo program shows the BIOS keys it got.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/key.h"
#include "pty_terminal.h"
#include "terminal_checks.h"

namespace tovmu::e2e {
namespace {

std::string Pair(Key key) {
  return std::to_string(key.code) + "," + std::to_string(key.scan);
}

constexpr Key Ext(std::uint8_t scan_code) {
  return Key::Extended(scan_code);
}

// A key press: bytes as a terminal sends them, or a key for libvterm to encode.
struct VtKey {
  VTermKey key;
  VTermModifier modifiers;
};
struct VtChar {
  char32_t character;
  VTermModifier modifiers;
};
// The same bytes sent again and again, paced like typing so that each arrives in a read of
// its own (on a busy machine some may still arrive together, which only makes the case easier).
struct Repeated {
  std::string bytes;
  int times;
};
constexpr milliseconds kTypingPace{5};
using Press = std::variant<std::string, VtKey, VtChar, Repeated>;

struct Case {
  const char* name;
  Press press;
  std::vector<Key> keys;
};

class KeyEcho {
 public:
  explicit KeyEcho(const std::string& term) : terminal_({KEY_ECHO_BINARY}, Options(term)) {}

  bool started() { return terminal_.wait_for_text(1, 1, "keys 0"); }

  // Presses and returns the keys that came of it, once they stop coming.
  std::vector<std::string> keys_of(const Press& press, std::size_t expected) {
    std::size_t before = count();
    if (const std::string* bytes = std::get_if<std::string>(&press)) {
      terminal_.send(*bytes);
    } else if (const VtKey* key = std::get_if<VtKey>(&press)) {
      terminal_.send_key(key->key, key->modifiers);
    } else if (const Repeated* repeated = std::get_if<Repeated>(&press)) {
      for (int i = 0; i < repeated->times; ++i) {
        terminal_.send(repeated->bytes);
        std::this_thread::sleep_for(kTypingPace);
      }
    } else {
      const VtChar& c = std::get<VtChar>(press);
      terminal_.send_char(c.character, c.modifiers);
    }
    terminal_.wait_until([&] { return count() >= before + expected; });
    terminal_.settle(milliseconds(60), milliseconds(500));
    std::vector<std::string> keys;
    std::size_t now = count();
    std::size_t oldest_shown = now - std::min<std::size_t>(now, 23);
    for (std::size_t i = std::max(before, oldest_shown); i < now; ++i) {
      keys.push_back(terminal_.row(static_cast<int>(2 + (i - oldest_shown))));
    }
    return keys;
  }

  std::size_t count() const {
    std::string first = terminal_.row(1);
    return first.rfind("keys ", 0) == 0 ? std::stoul(first.substr(5)) : 0;
  }

  PtyTerminal& terminal() { return terminal_; }

 private:
  static PtyOptions Options(const std::string& term) {
    PtyOptions options;
    options.term = term;
    return options;
  }

  PtyTerminal terminal_;
};

// Keys every terminal sends the same way.
const std::vector<Case> kCommonCases = {
    {"Enter", std::string("\r"), {keys::kEnter}},
    {"Backspace as DEL", std::string("\x7F"), {keys::kBackspace}},
    {"Backspace as ^H", std::string("\b"), {keys::kBackspace}},
    {"Tab", std::string("\t"), {keys::kTab}},
    {"Ctrl-Y", std::string("\x19"), {Key::Char(25)}},
    {"Ctrl-N", std::string("\x0E"), {Key::Char(14)}},
    {"Ctrl-P", std::string("\x10"), {Key::Char(16)}},
    // The editor's Ctrl-F, Ctrl-G, Ctrl-D, Ctrl-R and Ctrl-Z: raw mode hands them all over,
    // Ctrl-Z included (no suspend).
    {"Ctrl-F", std::string("\x06"), {Key::Char(6)}},
    {"Ctrl-G", std::string("\x07"), {Key::Char(7)}},
    {"Ctrl-D", std::string("\x04"), {Key::Char(4)}},
    {"Ctrl-R", std::string("\x12"), {Key::Char(18)}},
    {"Ctrl-Z", std::string("\x1A"), {Key::Char(26)}},
    // The editor's Ctrl-K and Ctrl-U: Ctrl-U is the kill character of a cooked terminal, which
    // raw mode hands over as well.
    {"Ctrl-K", std::string("\x0B"), {Key::Char(11)}},
    {"Ctrl-U", std::string("\x15"), {Key::Char(21)}},
    {"Ctrl-T", std::string("\x14"), {keys::kCtrlT}},
    {"letter", std::string("q"), {Key::Char('q')}},
    {"Esc alone", std::string("\x1B"), {keys::kEsc}},
    {"Alt-H", std::string("\x1Bh"), {Ext(scan::kAltH)}},
    {"Esc then Esc", std::string("\x1B\x1B"), {keys::kEsc, keys::kEsc}},
    {"typed e acute", std::string("\xC3\xA9"), {Key::Char(130)}},
    {"typed beta", std::string("\xCE\xB2"), {Key::Char(0xE1)}},
    {"typed ohm sign", std::string("\xE2\x84\xA6"), {Key::Char(0xEA)}},
    {"typed mu", std::string("\xCE\xBC"), {Key::Char(0xE6)}},
    {"euro has no form",
     std::string("\xE2\x82\xAC"
                 "x"),
     {Key::Char('x')}},
    // A terminal not in UTF-8 sends bytes that decode to nothing, one read each; the program
    // must go on to the next key.
    {"bytes that are no UTF-8", Repeated{"\xFF", 100}, {}},
    {"a key after them", std::string("x"), {Key::Char('x')}},
    {"PgUp", std::string("\x1B[5~"), {keys::kPgUp}},
    {"PgDn", std::string("\x1B[6~"), {keys::kPgDn}},
    {"Ins", std::string("\x1B[2~"), {keys::kIns}},
    {"Del", std::string("\x1B[3~"), {keys::kDel}},
    // Sequences no key stands for give nothing, whatever the terminal's description names
    // (xterm's kmous is the SGR report's start, tmux's and screen's the X10 report's).
    {"focus in, then x", std::string("\x1B[Ix"), {Key::Char('x')}},
    {"device attributes reply, then x", std::string("\x1B[?1;2cx"), {Key::Char('x')}},
    {"SGR mouse report, then x", std::string("\x1B[<0;12;5Mx"), {Key::Char('x')}},
    {"X10 mouse report, then x", std::string("\x1B[M !!x"), {Key::Char('x')}},
    {"unknown CSI, then x", std::string("\x1B[15;3~x"), {Key::Char('x')}},
    {"unknown SS3, then x", std::string("\x1BOjx"), {Key::Char('x')}},
    {"a bracketed paste of a letter and a line end",
     std::string("\x1B[200~p\r\x1B[201~"),
     {Key::Char('p'), keys::kEnter}},
};

// What xterm-compatible terminals send (in keypad mode, which the display switches on).
const std::vector<Case> kXtermCases = {
    {"Up", std::string("\x1BOA"), {keys::kUp}},
    {"Down", std::string("\x1BOB"), {keys::kDown}},
    {"Right", std::string("\x1BOC"), {keys::kRight}},
    {"Left", std::string("\x1BOD"), {keys::kLeft}},
    {"Up outside keypad mode", std::string("\x1B[A"), {keys::kUp}},
    {"Ctrl-Left", std::string("\x1B[1;5D"), {Ext(scan::kCtrlLeft)}},
    {"Ctrl-Right", std::string("\x1B[1;5C"), {Ext(scan::kCtrlRight)}},
    {"Home", std::string("\x1BOH"), {keys::kHome}},
    {"End", std::string("\x1BOF"), {keys::kEnd}},
    {"Home outside keypad mode", std::string("\x1B[H"), {keys::kHome}},
    {"Ctrl-Home", std::string("\x1B[1;5H"), {Ext(scan::kCtrlHome)}},
    {"Ctrl-End", std::string("\x1B[1;5F"), {Ext(scan::kCtrlEnd)}},
    {"Ctrl-PgUp", std::string("\x1B[5;5~"), {Ext(scan::kCtrlPgUp)}},
    {"Ctrl-PgDn", std::string("\x1B[6;5~"), {Ext(scan::kCtrlPgDn)}},
    {"Shift-Tab", std::string("\x1B[Z"), {Ext(scan::kShiftTab)}},
    {"F3", std::string("\x1BOR"), {Ext(scan::kF3)}},
    {"Shift-F3", std::string("\x1B[1;2R"), {Ext(scan::kShiftF3)}},
    {"F4", std::string("\x1BOS"), {Ext(scan::kF4)}},
    {"F2", std::string("\x1BOQ"), {keys::kF2}},
    // Under screen and tmux, the outer xterm's bytes.
    {"Alt-Right", std::string("\x1B[1;3C"), {keys::kAltRight}},
    {"Alt-Left", std::string("\x1B[1;3D"), {keys::kAltLeft}},
};

// What screen and tmux send: Home and End as VT220 keys, Ctrl- keys passed through from the
// outer xterm.
const std::vector<Case> kScreenCases = {
    {"Up", std::string("\x1BOA"), {keys::kUp}},
    {"Home", std::string("\x1B[1~"), {keys::kHome}},
    {"End", std::string("\x1B[4~"), {keys::kEnd}},
    {"Ctrl-Left", std::string("\x1B[1;5D"), {Ext(scan::kCtrlLeft)}},
    {"Ctrl-Right", std::string("\x1B[1;5C"), {Ext(scan::kCtrlRight)}},
    {"Ctrl-Home", std::string("\x1B[1;5H"), {Ext(scan::kCtrlHome)}},
    {"Ctrl-PgDn", std::string("\x1B[6;5~"), {Ext(scan::kCtrlPgDn)}},
    {"Shift-Tab", std::string("\x1B[Z"), {Ext(scan::kShiftTab)}},
};

// The Linux console: no keypad mode, its own F1 and back-tab, no Ctrl- cursor keys at all.
const std::vector<Case> kLinuxCases = {
    {"Up", std::string("\x1B[A"), {keys::kUp}},
    {"Left", std::string("\x1B[D"), {keys::kLeft}},
    {"Home", std::string("\x1B[1~"), {keys::kHome}},
    {"End", std::string("\x1B[4~"), {keys::kEnd}},
    {"Shift-Tab", std::string("\x1B\t"), {Ext(scan::kShiftTab)}},
    {"F3", std::string("\x1B[[C"), {Ext(scan::kF3)}},
    {"Shift-F3", std::string("\x1B[25~"), {Ext(scan::kShiftF3)}},
    {"F4", std::string("\x1B[[D"), {Ext(scan::kF4)}},
    {"F2", std::string("\x1B[[B"), {keys::kF2}},
    // The console itself takes Alt-Left and Alt-Right to switch consoles; a terminal that says
    // it is one and sends the xterm form gets them.
    {"Alt-Right of an xterm-like terminal", std::string("\x1B[1;3C"), {keys::kAltRight}},
    {"Alt-Left of an xterm-like terminal", std::string("\x1B[1;3D"), {keys::kAltLeft}},
};

// Keys as libvterm itself encodes them, in the modes the display has set.
const std::vector<Case> kEmulatorCases = {
    {"Up", VtKey{VTERM_KEY_UP, VTERM_MOD_NONE}, {keys::kUp}},
    {"Ctrl-Left", VtKey{VTERM_KEY_LEFT, VTERM_MOD_CTRL}, {Ext(scan::kCtrlLeft)}},
    {"Ctrl-Right", VtKey{VTERM_KEY_RIGHT, VTERM_MOD_CTRL}, {Ext(scan::kCtrlRight)}},
    {"Home", VtKey{VTERM_KEY_HOME, VTERM_MOD_NONE}, {keys::kHome}},
    {"Ctrl-End", VtKey{VTERM_KEY_END, VTERM_MOD_CTRL}, {Ext(scan::kCtrlEnd)}},
    {"Ctrl-PgUp", VtKey{VTERM_KEY_PAGEUP, VTERM_MOD_CTRL}, {Ext(scan::kCtrlPgUp)}},
    {"Del", VtKey{VTERM_KEY_DEL, VTERM_MOD_NONE}, {keys::kDel}},
    {"Backspace", VtKey{VTERM_KEY_BACKSPACE, VTERM_MOD_NONE}, {keys::kBackspace}},
    {"Escape", VtKey{VTERM_KEY_ESCAPE, VTERM_MOD_NONE}, {keys::kEsc}},
    {"Shift-Tab", VtKey{VTERM_KEY_TAB, VTERM_MOD_SHIFT}, {Ext(scan::kShiftTab)}},
    {"Alt-H", VtChar{U'h', VTERM_MOD_ALT}, {Ext(scan::kAltH)}},
    {"F4", VtKey{static_cast<VTermKey>(VTERM_KEY_FUNCTION(4)), VTERM_MOD_NONE}, {Ext(scan::kF4)}},
    {"Ctrl-U", VtChar{U'u', VTERM_MOD_CTRL}, {Key::Char(21)}},
    {"Alt-Right", VtKey{VTERM_KEY_RIGHT, VTERM_MOD_ALT}, {keys::kAltRight}},
    {"Alt-Left", VtKey{VTERM_KEY_LEFT, VTERM_MOD_ALT}, {keys::kAltLeft}},
    {"F2", VtKey{static_cast<VTermKey>(VTERM_KEY_FUNCTION(2)), VTERM_MOD_NONE}, {keys::kF2}},
    {"e acute", VtChar{U'\u00E9', VTERM_MOD_NONE}, {Key::Char(130)}},
};

struct TermCases {
  const char* term;
  bool has_cursor_shapes;  // terminfo Ss (DECSCUSR)
  std::string f1;
  std::vector<const std::vector<Case>*> tables;
};

const TermCases kTerms[] = {
    {"xterm-256color", true, "\x1BOP", {&kCommonCases, &kXtermCases, &kEmulatorCases}},
    {"tmux-256color", true, "\x1BOP", {&kCommonCases, &kScreenCases, &kXtermCases}},
    {"screen", false, "\x1BOP", {&kCommonCases, &kScreenCases, &kXtermCases}},
    {"linux", false, "\x1B[[A", {&kCommonCases, &kLinuxCases}},
};

void PrintTo(const TermCases& cases, std::ostream* out) {
  *out << cases.term;
}

class KeyTable : public ::testing::TestWithParam<TermCases> {};

TEST_P(KeyTable, DecodesEveryKeyAndF1EndsWithTheTerminalRestored) {
  const TermCases& param = GetParam();
  KeyEcho echo(param.term);
  ASSERT_TRUE(echo.started()) << echo.terminal().row(1);
  // key_echo shows the PC's default cursor, an underline, after "keys 0". The text may come
  // in an earlier write than the cursor's move.
  PtyTerminal& terminal = echo.terminal();
  EXPECT_TRUE(terminal.wait_until([&] {
    return terminal.cursor_visible() && terminal.cursor_row() == 1 &&
           terminal.cursor_column() == 10;
  })) << "cursor at row "
      << terminal.cursor_row() << " column " << terminal.cursor_column()
      << (terminal.cursor_visible() ? ", visible" : ", hidden");
  if (param.has_cursor_shapes) {
    EXPECT_TRUE(echo.terminal().wait_until([&] {
      return echo.terminal().cursor_shape() == VTERM_PROP_CURSORSHAPE_UNDERLINE;
    })) << "cursor shape "
        << echo.terminal().cursor_shape();
  }
  for (const std::vector<Case>* table : param.tables) {
    for (const Case& c : *table) {
      std::vector<std::string> expected;
      for (Key key : c.keys) {
        expected.push_back(Pair(key));
      }
      EXPECT_EQ(echo.keys_of(c.press, c.keys.size()), expected) << param.term << ": " << c.name;
    }
  }
  std::size_t keys_before_f1 = echo.count();
  echo.terminal().send(param.f1);
  ASSERT_EQ(echo.terminal().wait_exit(), 0);
  ExpectTerminalRestored(echo.terminal());
  // The last screen stays visible after the end, the F1 included. (Without an alternate
  // screen the shell prompt's line is cleared, so the test looks at the counting row.)
  std::string counted = "keys " + std::to_string(keys_before_f1 + 1) + " last " + Pair(keys::kF1);
  EXPECT_NE(FindRow(echo.terminal(), counted), 0) << "kept screen not shown";
}

std::string TermTestName(const ::testing::TestParamInfo<TermCases>& param_info) {
  std::string name = param_info.param.term;
  for (char& c : name) {
    c = (c == '-') ? '_' : c;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeyTable, ::testing::ValuesIn(kTerms), TermTestName);

// ncurses waits a whole second for the rest of an escape sequence unless told otherwise; a
// lone Esc must come through well before that.
TEST(KeyTiming, ALoneEscIsNotHeldForTheDefaultSecond) {
  KeyEcho echo("xterm-256color");
  ASSERT_TRUE(echo.started());
  auto start = std::chrono::steady_clock::now();
  echo.terminal().send("\x1B");
  ASSERT_TRUE(echo.terminal().wait_for_text(1, 1, "keys 1 last " + Pair(keys::kEsc)));
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_LT(waited, milliseconds(500));
}

// key_echo never arms the quit trap: the "too small" message offers no F1, and an F1 typed
// there is dropped like any other key.
TEST(KeyTooSmall, WithoutTheQuitTrapF1IsNotOfferedAndIsDropped) {
  PtyOptions options;
  options.rows = 24;
  PtyTerminal terminal({KEY_ECHO_BINARY}, options);
  ASSERT_TRUE(terminal.wait_for_text(2, 1, "This terminal is 80 x 24: please enlarge it."))
      << terminal.row(2);
  terminal.settle();
  EXPECT_EQ(terminal.row(3), "");
  terminal.send("\x1BOP");
  EXPECT_FALSE(terminal.wait_exit(milliseconds(300)).has_value());
  terminal.resize(25, 80);
  ASSERT_TRUE(terminal.wait_for_text(1, 1, "keys 0")) << terminal.row(1);
  terminal.settle();
  EXPECT_EQ(terminal.row(1), "keys 0");
  terminal.send("\x1BOP");
  EXPECT_EQ(terminal.wait_exit(), 0);
  ExpectTerminalRestored(terminal);
}

}  // namespace
}  // namespace tovmu::e2e
