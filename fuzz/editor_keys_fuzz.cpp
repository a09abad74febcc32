// Feeds arbitrary keys to the editor's key loop on a small line array of three fields. The
// first byte chooses the array's size and how much of it holds text; then each byte is a key (a
// byte below 8 picks an extended key from the editor's table by the byte after it; Ctrl-T, the
// field lock, is a byte like any other). Whatever comes in, after every key the cursor and window
// fields stay in range, the window 24 rows from row 2 or, under the ruler, 23 from row 3; every
// kScreenEvery keys and at the end the window shows exactly the lines and columns they say, in
// the text colour (its characters past the saved width light red while the ruler shows), the ruler
// shows the heading from the window's first column, and every line past linesInUse is empty. The
// prompts (Ctrl-F, F3 and Shift-F3 before a search, Ctrl-G, Alt-R) read the bytes after their key
// as typed text, and an answer that ends them. At the end, undoing every step gives back the lines
// as they began.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/editor_session.h"
#include "editor/field_layout.h"
#include "files/saved_line_form.h"
#include "harness/headless_display.h"
#include "platform/clock.h"
#include "platform/key.h"
#include "platform/machine.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "editor keys fuzz: %s\n", what);
    std::abort();
  }
}

// The screen is compared this often: each comparison reads all 1,920 cells of the window,
// which would cost more than the key itself.
constexpr int kScreenEvery = 32;

namespace scan = tovmu::scan;
namespace keys = tovmu::keys;

// The editor's extended keys, with F1 and Alt-X, which it ignores, among them.
constexpr std::uint8_t kScans[] = {
    scan::kShiftTab, scan::kAltH,     scan::kF1,       scan::kHome,     scan::kUp,
    scan::kPgUp,     scan::kLeft,     scan::kRight,    scan::kEnd,      scan::kDown,
    scan::kPgDn,     scan::kIns,      scan::kDel,      scan::kCtrlLeft, scan::kCtrlRight,
    scan::kCtrlEnd,  scan::kCtrlPgDn, scan::kCtrlHome, scan::kCtrlPgUp, scan::AltLetter('x'),
    scan::kF3,       scan::kShiftF3,  scan::kAltR,     scan::kF4,       scan::kF2,
    scan::kAltRight, scan::kAltLeft,
};

// The fields: a record of 21 columns, so that the ruler's marks past it stand in the window.
const std::string kHeading = "Name  Item      Price";
tovmu::FieldLayout Fields() {
  return tovmu::FieldLayout({6, 10, 5}, kHeading);
}

// Scripts what a prompt opened by `key` reads: up to four bytes of `data` from `i` on as
// typed keys, then Enter (twice over for Alt-R, whose questions an A then ends).
void ScriptPrompts(tovmu::HeadlessDisplay& display, tovmu::Key key, const std::uint8_t* data,
                   std::size_t size, std::size_t i) {
  const bool replace = key == keys::kAltR;
  const bool prompt = replace || key == keys::kCtrlF || key == keys::kCtrlG || key == keys::kF3 ||
                      key == keys::kShiftF3;
  if (!prompt) {
    return;
  }
  for (int text = 0; text < (replace ? 2 : 1); ++text) {
    for (std::size_t k = i + 1; k < size && k <= i + 4; ++k) {
      display.press(tovmu::Key::Char(data[k]));
    }
    display.press(keys::kEnter);
  }
  if (replace) {
    display.press(tovmu::Key::Char('a'));
  }
}

// What must hold after every key: the cursor and window fields in range.
void CheckFields(const tovmu::LineArray& lines, const tovmu::EditorParams& p) {
  const int capacity = lines.capacity();
  Require(p.cursorLine >= 1 && p.cursorLine <= capacity, "cursorLine out of range");
  Require((p.windowTop == 2 && p.windowRows == 24) || (p.windowTop == 3 && p.windowRows == 23),
          "the window is neither the whole one nor the one under the ruler");
  Require(p.topLine >= 1 && p.cursorLine >= p.topLine && p.cursorLine < p.topLine + p.windowRows,
          "cursor line outside the window");
  Require(p.firstCol >= 1 && p.cursorCol >= p.firstCol && p.cursorCol <= p.firstCol + 79,
          "cursor column outside the window");
  Require(p.linesInUse >= 0 && p.linesInUse <= capacity, "linesInUse out of range");
}

// What is compared every kScreenEvery keys and at the end: the window shows exactly the lines
// and columns the fields say, and every line past linesInUse is empty.
void CheckScreen(const tovmu::Machine& machine, const tovmu::LineArray& lines,
                 const tovmu::EditorParams& p) {
  const int capacity = lines.capacity();
  for (int k = p.linesInUse + 1; k <= capacity; ++k) {
    Require(lines[k].empty(), "text past linesInUse");
  }
  const bool ruler = p.windowTop == 3;
  for (int row = p.windowTop; row <= 25; ++row) {
    const int k = p.topLine + row - p.windowTop;
    for (int column = 1; column <= 80; ++column) {
      const int at = p.firstCol + column - 2;
      char expected = ' ';
      if (k <= capacity && at < static_cast<int>(lines[k].size())) {
        expected = lines[k][static_cast<std::size_t>(at)];
      }
      const tovmu::Cell cell = machine.screen().at(row, column);
      Require(tovmu::CellCharacter(cell) == static_cast<std::uint8_t>(expected),
              "window does not show the lines");
      const bool cut =
          ruler && at + 1 > tovmu::kSavedLineLength && expected != ' ' && expected != 0;
      Require(tovmu::CellAttribute(cell) == (cut ? 0x1c : 0x17),
              "window cell not in the colour of its column");
    }
  }
  if (ruler) {
    for (int column = 1; column <= 80; ++column) {
      const int at = p.firstCol + column - 2;
      const auto c = tovmu::CellCharacter(machine.screen().at(2, column));
      if (at < static_cast<int>(kHeading.size()) && kHeading[static_cast<std::size_t>(at)] != ' ') {
        Require(c == static_cast<std::uint8_t>(kHeading[static_cast<std::size_t>(at)]),
                "the ruler does not show the heading");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  tovmu::HeadlessDisplay display;
  tovmu::ManualClock clock;
  tovmu::Machine machine(display, clock);
  tovmu::DirectVideo video(machine);
  tovmu::Console console(machine);
  tovmu::LineArray lines(24 + data[0] % 40);
  for (int k = 1; k <= data[0] % 30; ++k) {
    lines[k] = "  line " + std::to_string(k) + ". (x) = y";
  }
  const tovmu::LineArray loaded = lines;
  tovmu::EditorParams params;
  params.tabWidth = 4;
  params.textAttr = 0x17;
  tovmu::EditorSession session(video, console, lines, params, "FUZZ.TXT",
                               [] { return std::size_t{1} << 20; });
  session.set_fields(Fields());
  session.start();
  int keys = 0;
  for (std::size_t i = 1; i < size && !session.ended(); ++i) {
    tovmu::Key key = tovmu::Key::Char(data[i]);
    if (data[i] < 8 && i + 1 < size) {
      key = tovmu::Key::Extended(kScans[data[++i] % sizeof kScans]);
    } else if (data[i] == 0) {
      continue;
    }
    if (key == keys::kAltH) {
      // The help window reads keys until Esc; the screen must come back as it was.
      display.press(tovmu::keys::kEsc);
    }
    ScriptPrompts(display, key, data, size, i);
    if (!session.step(key)) {
      break;
    }
    CheckFields(lines, params);
    if (++keys % kScreenEvery == 0) {
      CheckScreen(machine, lines, params);
    }
  }
  if (!session.ended()) {
    CheckScreen(machine, lines, params);
  }
  tovmu::UndoHistory& history = session.state().history;
  if (!history.dropped_steps()) {
    tovmu::UndoOutcome outcome;
    while (history.undo(outcome)) {
    }
    for (int k = 1; k <= lines.capacity(); ++k) {
      Require(lines[k] == loaded[k], "undoing every step did not give the lines back");
    }
  }
  return 0;
}
