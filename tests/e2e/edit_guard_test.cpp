// Two writers of one data file on real terminals: two copies of the real tovmu, each with its
// own configuration that spells the database's name its own way, where the second is told that
// the first is editing the file and stays at the menu (a third on the first one's own
// configuration is stopped earlier, by its lock); and another program writing the file
// while the editor has it, where the save asks before writing anything, and each answer does
// what it says.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "harness/configuration_fixture.h"
#include "harness/scratch_directory.h"
#include "pty_terminal.h"
#include "terminal_checks.h"

namespace tovmu::e2e {
namespace {

constexpr const char* kPressAKey = "Press a key to begin";
constexpr const char* kMenuPrompt = "Select [1-5]? ";
constexpr const char* kSaveQuestion = "Save the changes ( ENTER ) = yes? ";
constexpr const char* kSortQuestion =
    "Sort this database keying on the leftmost field ( ENTER ) = yes? ";
constexpr std::string_view kBackQuestion = "Go back to the editor ( ENTER ) = yes? ";
// A row as the terminal shows it, its trailing blanks cut.
constexpr std::string_view kBackQuestionRow = kBackQuestion.substr(0, kBackQuestion.size() - 1);

std::string SavedLine(std::string line) {
  line.resize(79, ' ');
  return line + "\r\n";
}

// The first of rows 4-23 that starts with `text`, 0 when none does.
int RowStartingWith(const PtyTerminal& terminal, const std::string& text) {
  for (int row = 4; row <= 23; ++row) {
    if (terminal.row(row).starts_with(text)) {
      return row;
    }
  }
  return 0;
}

// Rows 4-23 as one text, each row's words joined to the next by a blank: what a wrapped
// message says.
std::string WorkRegionText(const PtyTerminal& terminal) {
  std::string text;
  for (int row = 4; row <= 23; ++row) {
    if (!terminal.row(row).empty()) {
      text += terminal.row(row) + " ";
    }
  }
  return text;
}

class EditGuard : public ::testing::Test {
 protected:
  EditGuard() {
    scratch_.write("PRODUCTS.TXT", SavedLine("Acme                Keyboard"));
    scratch_.write("TOVREL.CFG", testing::ConfigurationText(testing::DatabasesNamed({"PRODUCTS"})));
    // A second node of the board: its own configuration, in its own directory, naming the
    // same data file through another path and in small letters.
    std::filesystem::create_directory(scratch_.path() / "node2");
    scratch_.write("node2/NODE2.CFG",
                   testing::ConfigurationText(testing::DatabasesNamed({"node2\\..\\products"})));
  }

  // Starts the program on a configuration and goes past "Press a key to begin" to the menu.
  std::unique_ptr<PtyTerminal> start(const std::string& config) {
    auto terminal = std::make_unique<PtyTerminal>(
        std::vector<std::string>{TOVMU_BINARY, (scratch_.path() / config).string()});
    EXPECT_TRUE(terminal->wait_for_text(12, 27, kPressAKey)) << terminal->row(12);
    terminal->send(" ");
    EXPECT_TRUE(terminal->wait_for_text(11, 10, kMenuPrompt)) << terminal->row(11);
    terminal->settle();
    return terminal;
  }

  // Menu choice 4 and database 1.
  static void ask_to_edit(PtyTerminal& terminal) {
    terminal.send("4\r");
    EXPECT_TRUE(terminal.wait_until([&] {
      return RowStartingWith(terminal, "Select a file # to edit ( ENTER ) = None?") != 0;
    })) << terminal.row(9);
    terminal.settle();
    terminal.send("1\r");
  }

  static void expect_editor(PtyTerminal& terminal, const std::string& file) {
    EXPECT_TRUE(terminal.wait_for_text(1, 35, "Editing: " + file)) << terminal.row(1);
    terminal.settle();
  }

  // Esc in the editor and the save question answered.
  static void leave_editor(PtyTerminal& terminal, const char* save_answer) {
    terminal.send_key(VTERM_KEY_ESCAPE);
    ASSERT_TRUE(terminal.wait_for_text(7, 1, kSaveQuestion)) << terminal.row(7);
    terminal.settle();
    terminal.send(save_answer);
  }

  static void quit(PtyTerminal& terminal) {
    ASSERT_TRUE(terminal.wait_for_text(11, 10, kMenuPrompt)) << terminal.row(11);
    terminal.settle();
    terminal.send("5\r");
    EXPECT_EQ(terminal.wait_exit(), 0);
    ExpectTerminalRestored(terminal);
  }

  testing::ScratchDirectory scratch_;
};

TEST_F(EditGuard, ASecondCopyIsToldWhoEditsTheFileAndStaysAtTheMenu) {
  const std::string before = scratch_.read("PRODUCTS.TXT");
  std::unique_ptr<PtyTerminal> first = start("TOVREL.CFG");
  ask_to_edit(*first);
  expect_editor(*first, "PRODUCTS.TXT");
  first->send("Edited ");

  std::unique_ptr<PtyTerminal> second = start("node2/NODE2.CFG");
  ask_to_edit(*second);
  const std::string said =
      "node2\\..\\products.TXT is being edited by another copy of TOVMU "
      "(process " +
      std::to_string(first->pid()) + "), so it was left as it was.";
  const std::string then = "Try again when that edit has finished.";
  EXPECT_TRUE(second->wait_until([&] {
    const std::string shown = WorkRegionText(*second);
    return shown.find(said + " " + then) != std::string::npos &&
           shown.find("Press a key") != std::string::npos;
  })) << WorkRegionText(*second);
  second->settle();
  second->send(" ");
  ASSERT_TRUE(second->wait_for_text(11, 10, kMenuPrompt)) << second->row(11);
  EXPECT_EQ(scratch_.read("PRODUCTS.TXT"), before);

  // A copy on the first one's own configuration is stopped before the list, by the lock of
  // the configuration that the first copy holds for the whole operation.
  std::unique_ptr<PtyTerminal> third = start("TOVREL.CFG");
  third->send("4\r");
  EXPECT_TRUE(third->wait_until([&] {
    return WorkRegionText(*third).find("Another copy of TOVMU is working on") !=
               std::string::npos &&
           WorkRegionText(*third).find("Press a key") != std::string::npos;
  })) << WorkRegionText(*third);
  third->settle();
  third->send(" ");
  quit(*third);
  EXPECT_EQ(scratch_.read("PRODUCTS.TXT"), before);

  // Once the first copy has left its edit, the second one may edit the file.
  leave_editor(*first, "n\r");
  ASSERT_TRUE(PassTheThrownAwayNote(*first)) << first->row(11);
  second->settle();
  ask_to_edit(*second);
  expect_editor(*second, "node2\\..\\produc");  // as much of the name as the status line holds
  leave_editor(*second, "n\r");
  quit(*second);
  quit(*first);
  EXPECT_EQ(scratch_.read("PRODUCTS.TXT"), before);
}

// The file written by another program while the editor has it: the save says so before
// anything is written. Enter goes back into the editor with the edits kept, and nothing is
// written; "N" on the next save saves the edited text over the other program's.
TEST_F(EditGuard, AnotherProgramsWriteIsShownBeforeTheSaveAndEachAnswerIsKept) {
  std::unique_ptr<PtyTerminal> terminal = start("TOVREL.CFG");
  ask_to_edit(*terminal);
  expect_editor(*terminal, "PRODUCTS.TXT");
  terminal->send("New ");
  ASSERT_TRUE(terminal->wait_for_text(2, 1, "New Acme")) << terminal->row(2);

  const std::string theirs = SavedLine("Theirs              Mouse") + SavedLine("Second line");
  scratch_.write("PRODUCTS.TXT.part", theirs);
  std::filesystem::rename(scratch_.path() / "PRODUCTS.TXT.part", scratch_.path() / "PRODUCTS.TXT");

  leave_editor(*terminal, "\r");
  ASSERT_TRUE(terminal->wait_for_text(8, 1, kSortQuestion)) << terminal->row(8);
  terminal->settle();
  terminal->send("n\r");
  const std::string said =
      "PRODUCTS.TXT was replaced by another program while it was being "
      "edited: it held 81 bytes when it was loaded and holds 162 bytes "
      "now. Nothing has been written yet.";
  EXPECT_TRUE(terminal->wait_until([&] {
    return WorkRegionText(*terminal).find(said) != std::string::npos;
  })) << WorkRegionText(*terminal);
  int question = 0;
  EXPECT_TRUE(terminal->wait_until([&] {
    question = RowStartingWith(*terminal, std::string(kBackQuestionRow));
    return question != 0;
  })) << WorkRegionText(*terminal);
  EXPECT_EQ(terminal->cursor_row(), question);
  EXPECT_EQ(terminal->cursor_column(), static_cast<int>(kBackQuestion.size()));
  EXPECT_EQ(scratch_.read("PRODUCTS.TXT"), theirs) << "nothing written before the answer";
  terminal->settle();
  terminal->send("\r");

  // Back in the editor with the edit; the other program's file is still whole.
  expect_editor(*terminal, "PRODUCTS.TXT");
  EXPECT_EQ(terminal->row(2), "New Acme                Keyboard");
  EXPECT_EQ(scratch_.read("PRODUCTS.TXT"), theirs);
  leave_editor(*terminal, "\r");
  ASSERT_TRUE(terminal->wait_for_text(8, 1, kSortQuestion)) << terminal->row(8);
  terminal->settle();
  terminal->send("n\r");
  EXPECT_TRUE(terminal->wait_until([&] {
    return RowStartingWith(*terminal, std::string(kBackQuestionRow)) != 0;
  })) << "asked again: the file is still not the one loaded";
  terminal->settle();
  terminal->send("n\r");
  ASSERT_TRUE(terminal->wait_for_text(12, 31, "Indexing Completed!", std::chrono::seconds(20)))
      << WorkRegionText(*terminal);
  EXPECT_EQ(scratch_.read("PRODUCTS.TXT"), SavedLine("New Acme                Keyboard"));
  terminal->settle();
  terminal->send(" ");
  quit(*terminal);
}

}  // namespace
}  // namespace tovmu::e2e
