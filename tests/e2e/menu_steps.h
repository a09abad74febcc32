// Steps through the program's first screens that several end-to-end tests take on their way to
// what they test: from the start to the main menu, and from menu choice 4 to its selection of a
// file to edit; and, once in the editor, whether its status line shows a line and column. Each
// says, when it fails, what the terminal showed where it looked.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pty_terminal.h"

namespace tovmu::e2e {

// From the program's start: the opening screen's key, then the main menu's prompt, its output
// taken in.
inline ::testing::AssertionResult PassTheOpeningScreen(PtyTerminal& terminal) {
  if (!terminal.wait_for_text(12, 27, "Press a key to begin")) {
    return ::testing::AssertionFailure() << "no opening screen: " << terminal.row(12);
  }
  terminal.send(" ");
  if (!terminal.wait_for_text(11, 10, "Select [1-5]? ")) {
    return ::testing::AssertionFailure() << "no main menu: " << terminal.row(11);
  }
  terminal.settle();
  return ::testing::AssertionSuccess();
}

// After "4" and Enter at the main menu: the selection's prompt on one of the rows the list
// leaves it, its output taken in.
inline ::testing::AssertionResult WaitForTheEditSelection(PtyTerminal& terminal) {
  const bool shown = terminal.wait_until([&terminal] {
    for (int row = 4; row <= 23; ++row) {
      if (terminal.row(row).starts_with("Select a file # to edit ( ENTER ) = None?")) {
        return true;
      }
    }
    return false;
  });
  if (!shown) {
    return ::testing::AssertionFailure() << "no selection of a file to edit: " << terminal.row(11);
  }
  terminal.settle();
  return ::testing::AssertionSuccess();
}

// Whether the editor's status line shows line `line` and column `column`.
inline bool EditorStatusShows(const PtyTerminal& terminal, int line, int column) {
  const std::string numbers = "L " + std::to_string(line) + " ";
  const std::string column_numbers = "C " + std::to_string(column) + " ";
  return terminal.text(1, 1, static_cast<int>(numbers.size())) == numbers &&
         terminal.text(1, 11, static_cast<int>(column_numbers.size())) == column_numbers;
}

}  // namespace tovmu::e2e
