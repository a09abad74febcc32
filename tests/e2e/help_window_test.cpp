// The editor's help window on a real terminal: the test-only help_window_demo shows an
// editor-like screen, Alt-H brings the window up with its explode effect, Esc takes it away
// and the editor's screen comes back as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pty_terminal.h"
#include "terminal_checks.h"

namespace tovmu::e2e {
namespace {

constexpr const char* kStatus = " Line 3  Col 12  Insert        Alt-H Help   F1 Quit";

// curses colour numbers of the DOS colours of the window.
constexpr int kCursesRed = 1;
constexpr int kCursesBlue = 4;
constexpr int kCursesCyan = 6;
constexpr int kCursesLightGrey = 7;
constexpr int kCursesYellow = 11;
constexpr int kCursesWhite = 15;

// The explode may cost no more than this on the wire (blanking the editor's screen and the
// sixteen steps of the growing window).
constexpr std::size_t kExplodeBytes = 25 * 1024;

// The frame's glyphs (frame set 4) as the terminal shows them.
constexpr const char* kTopLeft = "\u2552";
constexpr const char* kHorizontal = "\u2550";
constexpr const char* kTopRight = "\u2555";
constexpr const char* kVertical = "\u2502";
constexpr const char* kBottomLeft = "\u2558";
constexpr const char* kBottomRight = "\u255B";

std::string Repeated(const char* glyph, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    out += glyph;
  }
  return out;
}

std::size_t Occurrences(const std::string& haystack, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

void ExpectColours(const PtyTerminal& terminal, int row, int column, int foreground,
                   int background) {
  CellColours colours = terminal.colours(row, column);
  EXPECT_EQ(colours.foreground, foreground) << "row " << row << " column " << column;
  EXPECT_EQ(colours.background, background) << "row " << row << " column " << column;
}

TEST(HelpWindowOnTerminal, AltHShowsTheWindowAndEscBringsTheEditorScreenBack) {
  PtyTerminal terminal({HELP_WINDOW_DEMO_BINARY});
  ASSERT_TRUE(terminal.wait_for_text(25, 1, kStatus)) << terminal.row(25);
  ASSERT_TRUE(terminal.wait_until([&] {
    return terminal.cursor_visible() && terminal.cursor_row() == 3 &&
           terminal.cursor_column() == 12;
  }));
  terminal.settle();
  std::vector<std::string> editor_rows;
  for (int row = 1; row <= 25; ++row) {
    editor_rows.push_back(terminal.row(row));
  }

  const std::size_t before = terminal.bytes_received();
  terminal.send("\x1Bh");  // Alt-H as terminals send it
  ASSERT_TRUE(terminal.wait_for_text(22, 27, "Press Escape to Exit Help")) << terminal.row(22);
  terminal.settle();
  const std::string explode = terminal.output().substr(before);
  EXPECT_LE(explode.size(), kExplodeBytes);
  RecordProperty("explode_bytes", static_cast<int>(explode.size()));
  // Every step of the explode reached the terminal as a picture of its own: the top-left
  // corner, which moves at every step, was drawn sixteen times.
  EXPECT_EQ(Occurrences(explode, kTopLeft), 16u) << explode.size() << " bytes";

  const std::string margin(8, ' ');
  EXPECT_EQ(terminal.row(2), "");
  EXPECT_EQ(terminal.row(3), margin + kTopLeft + kHorizontal + "TOVMU Help Screen" +
                                 Repeated(kHorizontal, 43) + kTopRight);
  EXPECT_EQ(terminal.text(5, 9, 58),
            std::string(kVertical) + "Home/End            - Move Cursor to start/end of line   ");
  EXPECT_EQ(terminal.text(12, 10, 47), "Escape              - Exit the editing function");
  EXPECT_EQ(terminal.text(4, 71, 1), kVertical);
  EXPECT_EQ(terminal.text(21, 10, 53), "Ctrl-T              - Lock typing to the field on/off");
  EXPECT_EQ(terminal.row(23), margin + kBottomLeft + Repeated(kHorizontal, 61) + kBottomRight);
  EXPECT_EQ(terminal.row(24), "");
  ExpectColours(terminal, 3, 9, kCursesWhite, kCursesRed);
  ExpectColours(terminal, 3, 11, kCursesRed, kCursesLightGrey);
  ExpectColours(terminal, 5, 10, kCursesYellow, kCursesCyan);
  ExpectColours(terminal, 22, 27, kCursesWhite, kCursesBlue);
  EXPECT_FALSE(terminal.cursor_visible());

  terminal.send("x");  // thrown away
  terminal.settle();
  EXPECT_EQ(terminal.text(22, 27, 25), "Press Escape to Exit Help");

  terminal.send("\x1B");
  ASSERT_TRUE(terminal.wait_for_text(25, 1, kStatus)) << terminal.row(25);
  EXPECT_TRUE(terminal.wait_until([&] {
    for (int row = 1; row <= 25; ++row) {
      if (terminal.row(row) != editor_rows[row - 1]) {
        return false;
      }
    }
    return true;
  })) << terminal.row(5);
  EXPECT_TRUE(terminal.wait_until([&] {
    return terminal.cursor_visible() && terminal.cursor_row() == 3 &&
           terminal.cursor_column() == 12;
  }));
  ExpectColours(terminal, 5, 9, kCursesLightGrey, kCursesBlue);

  terminal.send("\x1BOP");  // F1
  ASSERT_EQ(terminal.wait_exit(), 0);
  ExpectTerminalRestored(terminal);
}

}  // namespace
}  // namespace tovmu::e2e
