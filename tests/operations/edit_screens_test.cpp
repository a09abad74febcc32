// Golden screens of the edit operation's own notes, whole 80x25 screens in characters and
// attributes: the note on what the save's form changes, a save that failed, a file too long
// for the editor, a data file that cannot be edited and one that another copy is editing. What the
// operation does with the files is edit_database_test.cpp's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "catalogue/configuration_file.h"
#include "files/edit_lock.h"
#include "harness/configuration_fixture.h"
#include "harness/edit_operation_fixture.h"
#include "harness/file_size_limit.h"
#include "harness/golden_screen.h"
#include "harness/headless_display.h"
#include "harness/headless_machine.h"
#include "harness/scratch_directory.h"
#include "operations/edit_database.h"
#include "shell/frame.h"
#include "shell/word_wrap.h"

namespace tovmu {
namespace {

using testing::ConfigurationText;
using testing::CrLfLines;
using testing::FixtureDatabase;
using testing::FrameAttributes;
using testing::FrameDump;
using testing::HeadlessMachine;
using testing::ScratchDirectory;

constexpr std::string_view kPressAKey = "                              Press a key";

class EditScreensTest : public testing::EditOperationFixture {
 protected:
  // The frame as the main menu leaves it when the operation starts.
  void draw_the_menus_frame() {
    machine_.fill_pattern();
    redraw_frame(session_, FrameMode::kRedrawOnly);
  }
  // Runs the operation until the script runs out at a key wait; the screen stays as it was
  // there.
  void run_to_the_next_wait() {
    EXPECT_THROW(edit_database(session_, catalogue_, video_, state_), ScriptExhausted);
  }
  // Selects the database, leaves the editor at once and answers Enter (save) and "n" (sort).
  void save_unsorted() {
    machine_.answer("1").press(keys::kEsc);
    answer_later("");
    answer_later("n");
  }
};

// The note stands on cleared rows from row 7, over the save and sort questions: nothing of
// "Sort this database keying on the leftmost field ( ENTER ) = yes? n" is left beside it.
TEST_F(EditScreensTest, GoldenSaveNotes) {
  struct Case {
    const char* name;
    std::vector<std::string> data;
    std::vector<std::string> note;
  };
  const std::string cut = "CUT " + std::string(96, 'c');
  const std::string dropped = "          indented by ten blanks";
  const Case kCases[] = {
      {"a cut line", {cut, "kept"}, {"1 line was longer than 79 characters and was cut"}},
      {"a dropped line", {dropped, "kept"}, {"1 line began with ten blanks and was left out"}},
      {"both",
       {cut, dropped, cut, dropped, dropped},
       {"2 lines were longer than 79 characters and were cut",
        "3 lines began with ten blanks and were left out"}},
      {"a line-end code",
       {"one\x1a"
        "code",
        "two\x1a"
        "codes"},
       {"2 lines held line-end or end-of-file codes, which the data file keeps as blanks"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    dir_.write("PROD.TXT", CrLfLines(c.data));
    // An end-of-file mark read from the file would end its text; these codes were typed.
    if (std::string(c.name) == "a line-end code") {
      dir_.write("PROD.TXT", "one\r\ntwo\r\n");
    }
    machine_.fill_pattern();
    if (std::string(c.name) == "a line-end code") {
      machine_.answer("1").press(keys::kEnd).press(keys::kCtrlP).press(keys::kCtrlZ);
      machine_.press(keys::kDown).press(keys::kEnd).press(keys::kCtrlP).press(Key::Char(10));
      machine_.press(keys::kEsc);
      answer_later("");
      answer_later("n");
    } else {
      save_unsorted();
    }
    run_to_the_next_wait();
    std::map<int, std::string> rows;
    int row = 7;
    for (const std::string& line : c.note) {
      rows[row++] = line;
    }
    rows[row + 1] = std::string(kPressAKey);
    EXPECT_EQ(machine_.dump(), FrameDump(rows, 30, "Saving the Database"));
    EXPECT_EQ(machine_.attribute_dump(), FrameAttributes(30, 19));
  }
}

TEST_F(EditScreensTest, GoldenFailedSave) {
  std::vector<std::string> data(100, "a line of the old file");
  dir_.write("PROD.TXT", CrLfLines(data));
  testing::FileSizeLimit limit(4096);
  save_unsorted();
  run_to_the_next_wait();
  std::string dump = machine_.dump();
  // The cause names the temporary file, whose name is new each time; the rest is fixed.
  const std::string cause = machine_.row(8);
  EXPECT_NE(cause.find("PROD.TXT"), std::string::npos) << dump;
  EXPECT_EQ(dump, FrameDump({{7, "The data file could not be saved, so it was left as it was:"},
                             {8, cause},
                             {9,
                              "The edits are kept. After a key the editor opens again: free "
                              "the space or mend"},
                             {10, "the cause, then leave the editor to save again."},
                             {12, std::string(kPressAKey)}},
                            30, "Saving the Database"));
  EXPECT_EQ(machine_.attribute_dump(), FrameAttributes(30, 19));
  EXPECT_EQ(machine_.beeps(), 1);
}

// 32,700 lines leave 67 spare lines; 33,000 lines leave none, and 233 lie past the editor.
TEST_F(EditScreensTest, GoldenLongFileNotes) {
  struct Case {
    int lines;
    std::map<int, std::string> rows;
  };
  const Case kCases[] = {
      {32700,
       {{7, "PROD.TXT holds 32700 lines; the editor holds at most 32767, so there is room for"},
        {8, "67 new lines, not 100."},
        {10, std::string(kPressAKey)}}},
      {33000,
       {{7, "PROD.TXT holds 33000 lines; the editor holds at most 32767, so there is no room"},
        {8, "for new lines."},
        {9, "The 233 lines past line 32767 are not shown; they are kept and saved as they"},
        {10, "are, after the others, and the index cannot be built until the file is shortened"},
        {11, "to 32767 lines."},
        {13, std::string(kPressAKey)}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.lines);
    std::string text;
    for (int k = 0; k < c.lines; ++k) {
      text += "item\r\n";
    }
    dir_.write("PROD.TXT", text);
    draw_the_menus_frame();
    machine_.answer("1");
    run_to_the_next_wait();
    EXPECT_EQ(machine_.dump(), FrameDump(c.rows, 32, "Edit a Database"));
    EXPECT_EQ(machine_.attribute_dump(), FrameAttributes(32, 15));
  }
}

// Said under the selection's prompt, on cleared rows.
TEST_F(EditScreensTest, GoldenCannotEdit) {
  ASSERT_EQ(::mkdir("PROD.TXT", 0755), 0);
  draw_the_menus_frame();
  machine_.answer("1");
  run_to_the_next_wait();
  std::string dump = machine_.dump();
  const std::string cause = machine_.row(12);
  EXPECT_NE(cause.find("PROD.TXT"), std::string::npos) << dump;
  EXPECT_EQ(dump, FrameDump({{7, "{1) PROD"},
                             {9, "Select a file # to edit ( ENTER ) = None?   1"},
                             {11, "The data file cannot be edited; it was left as it was:"},
                             {12, cause},
                             {14, std::string(kPressAKey)}},
                            32, "Edit a Database"))
      << dump;
  // The list, the prompt and the message in the work colours, the answer in the field's.
  std::string attributes = FrameAttributes(32, 15);
  attributes.replace(static_cast<std::size_t>(8 * 161 + 44 * 2), 4, "4f4f");
  EXPECT_EQ(machine_.attribute_dump(), attributes);
}

// Another copy's edit of the file, said under the selection's prompt as the refusal above is.
TEST_F(EditScreensTest, GoldenBeingEdited) {
  dir_.write("PROD.TXT", "item\r\n");
  EditLock other;
  ASSERT_EQ(other.try_lock("prod.txt"), EditLock::Attempt::kTaken);
  draw_the_menus_frame();
  machine_.answer("1");
  run_to_the_next_wait();
  // Where the first paragraph breaks depends on the process number's length.
  const std::vector<std::string> first =
      WrapWords("PROD.TXT is being edited by another copy of TOVMU (process " +
                std::to_string(::getpid()) + "), so it was left as it was.");
  ASSERT_EQ(first.size(), 2u);
  std::string dump = machine_.dump();
  EXPECT_EQ(dump, FrameDump({{7, "{1) PROD"},
                             {9, "Select a file # to edit ( ENTER ) = None?   1"},
                             {11, first[0]},
                             {12, first[1]},
                             {13, "Try again when that edit has finished."},
                             {15, std::string(kPressAKey)}},
                            32, "Edit a Database"))
      << dump;
  std::string attributes = FrameAttributes(32, 15);
  attributes.replace(static_cast<std::size_t>(8 * 161 + 44 * 2), 4, "4f4f");
  EXPECT_EQ(machine_.attribute_dump(), attributes);
}

}  // namespace
}  // namespace tovmu
