// What an editor's screen work costs the terminal, and that the cheap way of sending it is
// right: the test-only editor_screen program scrolls, pages and types in screen memory on the
// terminal display in a pty; the test counts the bytes each operation sends and then compares
// libvterm's screen with the program's screen memory cell by cell, characters and colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>

#include "harness/headless_program.h"
#include "platform/colour_map.h"
#include "platform/cp437.h"
#include "platform/text_screen.h"
#include "platform/utf8.h"
#include "pty_terminal.h"
#include "screen_memory_difference.h"
#include "terminal_checks.h"

namespace tovmu::e2e {
namespace {

std::optional<ScreenMemory> ReadScreenMemory(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ScreenMemory memory;
  if (bytes.size() != sizeof memory.cells + sizeof memory.cursor) {
    return std::nullopt;
  }
  std::memcpy(memory.cells.data(), bytes.data(), sizeof memory.cells);
  std::memcpy(memory.cursor, bytes.data() + sizeof memory.cells, sizeof memory.cursor);
  return memory;
}

class EditorScreenRun {
 public:
  EditorScreenRun(const std::string& term, ColourDepth depth)
      : terminal_({EDITOR_SCREEN_BINARY, (scratch_.path() / "screen.bin").string()}, Options(term)),
        depth_(depth) {}

  PtyTerminal& terminal() { return terminal_; }
  // The screen memory the terminal was last found to show.
  const ScreenMemory& memory_shown() const { return last_; }
  // What the last press() sent.
  std::string last_output() const { return terminal_.output_since(before_); }

  // Waits for the program's first screen and for the terminal to show it.
  bool started() {
    return terminal_.wait_until([&] { return memory().has_value(); }) && shows_latest_memory();
  }

  // Sends a key, waits for the program to change its screen memory and for the terminal to
  // show it, and returns the bytes the program sent meanwhile (nothing when either does not
  // happen within the time-out).
  std::optional<std::size_t> press(const std::function<void(PtyTerminal&)>& key) {
    terminal_.settle(milliseconds(50));
    before_ = terminal_.bytes_received();
    std::size_t before = before_;
    key(terminal_);
    if (!terminal_.wait_until([&] { return memory().has_value() && *memory() != last_; })) {
      return std::nullopt;
    }
    if (!shows_latest_memory()) {
      return std::nullopt;
    }
    return terminal_.bytes_received() - before;
  }

  // Whether the terminal shows exactly the screen memory the program wrote last, once both
  // have stopped changing; says where not in a test failure.
  bool shows_latest_memory() {
    std::optional<std::string> difference;
    auto compare = [&] {
      std::optional<ScreenMemory> latest = memory();
      if (!latest) {
        difference = "no screen memory written";
        return false;
      }
      last_ = *latest;
      difference = Difference(terminal_, last_, depth_);
      return !difference.has_value();
    };
    terminal_.wait_until(compare);
    terminal_.settle(milliseconds(100));
    EXPECT_TRUE(compare()) << *difference;
    return !difference.has_value();
  }

 private:
  static PtyOptions Options(const std::string& term) {
    PtyOptions options;
    options.term = term;
    return options;
  }
  std::optional<ScreenMemory> memory() const {
    return ReadScreenMemory(scratch_.path() / "screen.bin");
  }

  testing::ScratchDirectory scratch_;
  PtyTerminal terminal_;
  ColourDepth depth_;
  ScreenMemory last_;
  std::size_t before_ = 0;
};

// A key pressed `times` times. Keys pressed together may reach the program in one read or in
// several, each then presented on its own, so the limit is per press.
struct Operation {
  const char* name;
  std::variant<VTermKey, std::string> key;  // a key for libvterm to encode, or bytes
  int times;
  std::size_t most_bytes_per_press;  // on xterm-256color
  // What the screen memory must show afterwards for the next operations to mean anything.
  bool (*then)(const ScreenMemory&) = nullptr;
};

// The cursor at column 40 of a row with text up to column 70 or further: typing there moves
// 30 cells or more.
bool CursorInTheMiddleOfALongRow(const ScreenMemory& memory) {
  int row = memory.cursor[0];
  Cell far = memory.cells[TextScreen::IndexOf(row, 70)];
  return memory.cursor[1] == 40 && CellCharacter(far) != ' ';
}

// The cursor at column 1 of a row with a marked block (white on red) further on: typing there
// moves cells of two colours.
bool CursorBeforeAMarkedBlock(const ScreenMemory& memory) {
  int row = memory.cursor[0];
  bool block = false;
  for (int column = 2; column <= TextScreen::kColumns; ++column) {
    block = block || CellAttribute(memory.cells[TextScreen::IndexOf(row, column)]) == 0x4F;
  }
  return memory.cursor[1] == 1 && block;
}

// Stands for the F3 key, whose bytes Press takes from the terminal type.
constexpr const char* kF3 = "F3";

// A cursor move with the status row's numbers (a plain move costs about 50).
constexpr std::size_t kCursorMove = 120;
// A scroll of the window by a row, with the status row's line number (a row of text is up to
// 80 bytes, moving the rest about 10).
constexpr std::size_t kScroll = 200;
// All 24 rows replaced by new text.
constexpr std::size_t kPage = 2500;
// A jump of 9 lines: 9 rows of text (about 60 bytes each) and moving the 15 that stay.
constexpr std::size_t kJump = 700;
// Two new rows and the block's move.
constexpr std::size_t kBlockMove = 250;
// A character typed in the middle of a row: the rest of it moves a cell to the right, which
// the terminal's insert-character control does (a terminal editor sends about 100).
constexpr std::size_t kTyping = 100;

// In the order of an editing session: scrolling needs the cursor on row 25 (or 2, going
// back), typing in the middle of a row needs it at column 40 of a long row of text.
const Operation kOperations[] = {
    {"cursor to the bottom row", VTERM_KEY_DOWN, 23, kCursorMove},
    {"scroll a row", VTERM_KEY_DOWN, 1, kScroll},
    {"scroll a row onto box drawing", VTERM_KEY_DOWN, 1, kScroll},
    {"scroll a row again", VTERM_KEY_DOWN, 1, kScroll},
    {"scroll two rows", VTERM_KEY_DOWN, 2, kScroll},
    {"next page", VTERM_KEY_PAGEDOWN, 1, kPage},
    {"next page again", VTERM_KEY_PAGEDOWN, 1, kPage},
    {"cursor up to a long row", VTERM_KEY_UP, 5, kCursorMove},
    {"cursor to the middle of the row", VTERM_KEY_RIGHT, 39, kCursorMove,
     CursorInTheMiddleOfALongRow},
    {"type a letter", "x", 1, kTyping},
    {"type a letter again", "y", 1, kTyping},
    {"type a blank", " ", 1, kTyping},
    {"type a code page 437 letter", "\xC3\x9F", 1, kTyping},  // ß
    {"cursor to the start of the row", VTERM_KEY_HOME, 1, kCursorMove},
    {"cursor down to a marked row", VTERM_KEY_DOWN, 3, kCursorMove, CursorBeforeAMarkedBlock},
    {"type before a marked block", "q", 1, kTyping},
    {"type before it again", "r", 1, kTyping},
    {"put a cell in away from the cursor", kF3, 1, kTyping},
    {"cursor down to the bottom row", VTERM_KEY_DOWN, 5, kCursorMove},
    {"scroll after typing", VTERM_KEY_DOWN, 1, kScroll},
    {"cursor up to the middle", VTERM_KEY_UP, 12, kCursorMove},
    {"delete a line in the middle", "\x19", 1, kScroll},  // Ctrl-Y
    {"cursor up to the top row", VTERM_KEY_UP, 11, kCursorMove},
    {"scroll back a row", VTERM_KEY_UP, 1, kScroll},
    {"scroll back another row", VTERM_KEY_UP, 1, kScroll},
    {"next page after all that", VTERM_KEY_PAGEDOWN, 1, kPage},
    // A jump of several rows within the window: the rows that stay move by one control.
    {"jump 9 lines down", "\x1B[17~", 1, kJump},  // F6
    {"jump 9 lines back", "\x1B[18~", 1, kJump},  // F7
    {"jump down twice at once", "\x1B[17~\x1B[17~", 1, 2 * kJump},
    // A block of rows inside the screen moved, the rows below it staying put.
    {"move a block of rows up", "\x1B[19~", 1, kBlockMove},    // F8
    {"move a block of rows down", "\x1B[20~", 1, kBlockMove},  // F9
    {"move a block up twice at once", "\x1B[19~\x1B[19~", 1, 2 * kBlockMove},
    {"next page at the end", VTERM_KEY_PAGEDOWN, 1, kPage},
};

struct Terminal {
  const char* term;
  ColourDepth depth;
  bool limits;  // the byte limits hold for this terminal type
  const char* f1;
  const char* f3;
};

const Terminal kTerminals[] = {
    {"xterm-256color", ColourDepth::kSixteen, true, "\x1BOP", "\x1BOR"},
    {"screen", ColourDepth::kEight, false, "\x1BOP", "\x1BOR"},
    {"linux", ColourDepth::kEight, false, "\x1B[[A", "\x1B[[C"},
    {"tmux-256color", ColourDepth::kSixteen, false, "\x1BOP", "\x1BOR"},
    // No insert-character control: the plain refresh.
    {"xterm-color", ColourDepth::kEight, false, "\x1BOP", "\x1B[13~"},
};

void Press(PtyTerminal& terminal, const Operation& operation, const Terminal& type) {
  for (int i = 0; i < operation.times; ++i) {
    if (const VTermKey* key = std::get_if<VTermKey>(&operation.key)) {
      terminal.send_key(*key);
    } else if (std::get<std::string>(operation.key) == kF3) {
      terminal.send(type.f3);  // its bytes differ between the terminal types
    } else {
      terminal.send(std::get<std::string>(operation.key));
    }
  }
}

void PrintTo(const Terminal& terminal, std::ostream* out) {
  *out << terminal.term;
}

class EditorScreen : public ::testing::TestWithParam<Terminal> {};

TEST_P(EditorScreen, EachOperationIsCheapAndLeavesTheTerminalShowingTheScreenMemory) {
  const Terminal& param = GetParam();
  EditorScreenRun run(param.term, param.depth);
  ASSERT_TRUE(run.started()) << run.terminal().row(1);
  std::size_t most_per_scroll = 0;
  std::size_t most_per_page = 0;
  std::size_t most_per_character = 0;
  std::size_t most_other = 0;
  for (const Operation& operation : kOperations) {
    std::optional<std::size_t> sent =
        run.press([&](PtyTerminal& terminal) { Press(terminal, operation, param); });
    ASSERT_TRUE(sent.has_value()) << param.term << ": " << operation.name;
    if (operation.then != nullptr) {
      ASSERT_TRUE(operation.then(run.memory_shown())) << param.term << ": " << operation.name;
    }
    if (param.limits) {
      EXPECT_LE(*sent, operation.most_bytes_per_press * operation.times)
          << param.term << ": " << operation.name << ": " << run.last_output();
    }
    std::string property = operation.name;
    std::replace(property.begin(), property.end(), ' ', '_');
    RecordProperty(property, static_cast<int>(*sent));
    std::string_view name = operation.name;
    std::size_t& most = name.starts_with("scroll a row") ? most_per_scroll
                        : name.starts_with("next page")  ? most_per_page
                        : name.starts_with("type")       ? most_per_character
                                                         : most_other;
    most = std::max(most, *sent / static_cast<std::size_t>(operation.times));
  }
  std::printf("%s: most bytes for a one-row scroll %zu, for PgDn %zu, for a typed character %zu\n",
              param.term, most_per_scroll, most_per_page, most_per_character);
  run.terminal().send(param.f1);
  EXPECT_EQ(run.terminal().wait_exit(), 0);
  ExpectTerminalRestored(run.terminal());
}

std::string TermTestName(const ::testing::TestParamInfo<Terminal>& param_info) {
  std::string name = param_info.param.term;
  for (char& c : name) {
    c = (c == '-') ? '_' : c;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Terminals, EditorScreen, ::testing::ValuesIn(kTerminals), TermTestName);

// The number after "Frame" on the status row, 0 before the first frame.
int FrameShown(const PtyTerminal& terminal) {
  std::string status = terminal.row(1);
  std::size_t at = status.find("Frame ");
  return at == std::string::npos ? 0 : std::atoi(status.c_str() + at + 6);
}

// F2 opens a window over 16 frames. Drawn without pause they would reach the terminal in one
// write and the window would just appear; paced, each frame arrives on its own, a frame
// interval (1/60 s) after the one before.
TEST(EditorScreenAnimation, WindowOpensFrameByFrameAtMostSixtyFramesASecond) {
  constexpr int kFrames = 16;
  constexpr milliseconds kLeastInterval{16};  // 1/60 s, rounded down
  EditorScreenRun run("xterm-256color", ColourDepth::kSixteen);
  ASSERT_TRUE(run.started()) << run.terminal().row(1);
  PtyTerminal& terminal = run.terminal();
  std::set<int> frames_seen;
  auto start = std::chrono::steady_clock::now();
  terminal.send("\x1BOQ");  // F2
  ASSERT_TRUE(terminal.wait_until([&] {
    frames_seen.insert(FrameShown(terminal));
    return FrameShown(terminal) == kFrames;
  })) << terminal.row(1);
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, (kFrames - 1) * kLeastInterval)
      << std::chrono::duration_cast<milliseconds>(took).count() << " ms";
  frames_seen.erase(0);
  // A busy machine may leave the reader late now and then, so that two frames arrive in one
  // read; most still come one by one.
  EXPECT_GE(frames_seen.size(), static_cast<std::size_t>(kFrames / 2))
      << frames_seen.size() << " of " << kFrames << " frames seen";
  EXPECT_TRUE(run.shows_latest_memory());
  terminal.send("\x1BOP");
  EXPECT_EQ(terminal.wait_exit(), 0);
}

}  // namespace
}  // namespace tovmu::e2e
