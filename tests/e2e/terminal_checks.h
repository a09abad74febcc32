// Checks shared by the end-to-end tests: that a program gave its terminal back as it found it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "pty_terminal.h"

namespace tovmu::e2e {

// The program has ended and left no trace in the terminal's modes: the normal screen, a
// visible cursor, bracketed paste off if it ever went on, and the tty settings it started with.
inline void ExpectTerminalRestored(const PtyTerminal& terminal) {
  const std::string& output = terminal.output();
  const std::size_t paste_on = output.rfind("\x1b[?2004h");
  const std::size_t paste_off = output.rfind("\x1b[?2004l");
  EXPECT_TRUE(paste_on == std::string::npos ||
              (paste_off != std::string::npos && paste_off > paste_on))
      << "bracketed paste left on";
  EXPECT_FALSE(terminal.alternate_screen()) << "still on the alternate screen";
  EXPECT_TRUE(terminal.cursor_visible()) << "cursor left hidden";
  EXPECT_TRUE(SameTerminalModes(terminal.initial_termios(), terminal.current_termios()))
      << "tty settings not restored";
}

// The first row (from 1) whose text is `text`, or 0.
inline int FindRow(const PtyTerminal& terminal, const std::string& text, int rows = 25) {
  for (int row = 1; row <= rows; ++row) {
    if (terminal.row(row) == text) {
      return row;
    }
  }
  return 0;
}

// After "n" to the save question: an edit that changed the text says on row 8 that its recovery
// copy is removed and waits for a key, which this gives; an edit that changed nothing goes
// straight back to the menu. Whether the menu's prompt came.
inline bool PassTheThrownAwayNote(PtyTerminal& terminal) {
  constexpr std::string_view kMenuPrompt = "Select [1-5]? ";
  constexpr std::string_view kNote = "The edit was thrown away";
  if (!terminal.wait_until([&terminal, kMenuPrompt, kNote] {
        return terminal.text(11, 10, 14) == kMenuPrompt || terminal.row(8).starts_with(kNote);
      })) {
    return false;
  }
  if (terminal.row(8).starts_with(kNote)) {
    terminal.send("\r");
  }
  return terminal.wait_for_text(11, 10, kMenuPrompt);
}

}  // namespace tovmu::e2e
