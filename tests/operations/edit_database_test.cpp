// The edit operation from its selection to the index build: what it loads, what the questions
// after the editor do, and the bytes of the data file and the derived files it leaves.
#include "operations/edit_database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "catalogue/configuration_file.h"
#include "files/edit_lock.h"
#include "harness/configuration_fixture.h"
#include "harness/directory_listing.h"
#include "harness/edit_operation_fixture.h"
#include "harness/editing_child.h"
#include "harness/file_size_limit.h"
#include "harness/headless_machine.h"
#include "harness/scratch_directory.h"
#include "platform/program_end.h"

namespace tovmu {
namespace {

using testing::ConfigurationText;
using testing::CrLfLines;
using testing::EditingChild;
using testing::FixtureDatabase;
using testing::HeadlessMachine;
using testing::NarrowDatabase;
using testing::ScratchDirectory;

// "L" and six digits. Built by appending: GCC 12 at -O3 takes `"L" + std::to_string(...)` for
// an overlapping copy (a -Wrestrict false positive).
std::string Item(int k) {
  std::string text = "L";
  text += std::to_string(100000 + k);
  return text;
}

std::string Saved(std::string line) {
  line.resize(79, ' ');
  return line;
}

class EditDatabaseTest : public testing::EditOperationFixture {
 protected:
  // Selects database 1, types `keys` in the editor, leaves it, and answers save and sort.
  void edit(std::string_view typed, std::string_view save, std::string_view sort) {
    machine_.answer("1").type(typed).press(keys::kEsc);
    answer_later(save);
    if (save != "n" && save != "N") {
      answer_later(sort);
      machine_.display().press_when_waiting(keys::kEnter);  // "Press any key" after the build
    } else if (!typed.empty()) {
      machine_.display().press_when_waiting(keys::kEnter);  // the note on the thrown-away copy
    }
    edit_database(session_, catalogue_, video_, state_);
  }
  std::string data() const { return dir_.read("PROD.TXT"); }
};

TEST_F(EditDatabaseTest, SelectionsThatAreNoEntryGoBackTouchingNothing) {
  dir_.write("PROD.TXT", "abcdefghi\r\n");
  for (const char* answer : {"", "0", "2", "x"}) {
    machine_.answer(answer);
    edit_database(session_, catalogue_, video_, state_);
    EXPECT_EQ(machine_.display().keys_left(), 0u) << answer;
    EXPECT_EQ(state_.lines.capacity(), 0) << answer << ": nothing loaded";
  }
  EXPECT_EQ(machine_.text(24, 32, 15), "Edit a Database");
  EXPECT_EQ(machine_.attribute(24, 32), MakeAttribute(15, 4));
  EXPECT_EQ(machine_.text(9, 1, 42), "Select a file # to edit ( ENTER ) = None? ");
  EXPECT_EQ(data(), "abcdefghi\r\n");
  EXPECT_FALSE(dir_.exists("PROD.dat"));
}

TEST_F(EditDatabaseTest, SaveWritesSeventyNineCharacterLinesAndIndexes) {
  dir_.write("PROD.TXT", "bcdefghi\r\nzzzz\r\n");
  edit("a", "", "n");
  EXPECT_EQ(data(), CrLfLines({Saved("abcdefghi"), Saved("zzzz")}));
  EXPECT_EQ(dir_.read("PROD.idx"), std::string("ABCD\x01\x00ZZZZ\x02\x00", 12));
  EXPECT_EQ(dir_.read("PROD.inx"), "EFG   ");
  EXPECT_EQ(dir_.read("PROD.dat").size(), 160u);
  EXPECT_EQ(machine_.text(12, 31, 19), "Indexing Completed!");
  EXPECT_EQ(state_.lines[1], "abcdefghi") << "the array keeps the lines as edited";
}

TEST_F(EditDatabaseTest, SaveQuestionNoKeepsEveryFile) {
  dir_.write("PROD.TXT", "abcdefghi\r\n");
  edit("changed", "N", "");
  EXPECT_EQ(data(), "abcdefghi\r\n");
  EXPECT_FALSE(dir_.exists("PROD.dat"));
  EXPECT_EQ(machine_.text(7, 1, 33), "Save the changes ( ENTER ) = yes?");
  EXPECT_EQ(machine_.text(7, 34, 1), "N") << "the field on the prompt's last blank";
  EXPECT_EQ(machine_.text(8, 1, 56), "The edit was thrown away, and its recovery copy removed.");
  EXPECT_EQ(machine_.text(24, 32, 15), "Edit a Database");
  EXPECT_EQ(testing::NamesIn(dir_.path()),
            (std::set<std::string>{".prod.txt.tovmu-edit", "PROD.TXT", "t.cfg"}))
      << "the edit lock stays; the recovery copy went with the edit";
}

// Sorting orders whole lines by byte: the empty spare lines first (and left out of the file),
// blanks before letters, capitals before small letters.
TEST_F(EditDatabaseTest, SortOrdersTheLinesByByteBeforeSaving) {
  dir_.write("PROD.TXT", "pear\r\nApple\r\n Fig\r\napple\r\n");
  edit("", "", "");
  EXPECT_EQ(data(), CrLfLines({Saved(" Fig"), Saved("Apple"), Saved("apple"), Saved("pear")}));
}

// F1 is off while the editor runs and quits again at the questions after it.
TEST_F(EditDatabaseTest, F1InTheEditorIsIgnoredAndAtTheSortQuestionQuitsWithoutSaving) {
  dir_.write("PROD.TXT", "abcdefghi\r\n");
  machine_.answer("1").press(keys::kF1).type("x").press(keys::kEsc);
  answer_later("");
  machine_.display().press_when_waiting(keys::kF1);
  EXPECT_THROW(edit_database(session_, catalogue_, video_, state_), QuitKeyPressed);
  EXPECT_EQ(machine_.text(8, 1, 65),
            "Sort this database keying on the leftmost field ( ENTER ) = yes? ");
  EXPECT_EQ(state_.lines[1], "xabcdefghi") << "the editor went on after F1";
  EXPECT_EQ(data(), "abcdefghi\r\n");
}

TEST_F(EditDatabaseTest, AMissingDataFileIsANewOneOnNinetyNineLines) {
  edit("new item", "", "n");
  EXPECT_EQ(state_.lines.capacity(), 99);
  EXPECT_EQ(data(), CrLfLines({Saved("new item")}));
  EXPECT_TRUE(dir_.exists("PROD.idx"));
}

TEST_F(EditDatabaseTest, ADataFileThatCannotBeReadIsNeverEditedOrReplaced) {
  ASSERT_EQ(::mkdir("PROD.TXT", 0755), 0);
  machine_.answer("1").press(keys::kEnter);
  edit_database(session_, catalogue_, video_, state_);
  EXPECT_EQ(machine_.display().keys_left(), 0u) << "waited for a key, then back";
  EXPECT_NE(machine_.dump().find("The data file cannot be edited"), std::string::npos)
      << machine_.dump();
  EXPECT_NE(machine_.dump().find("PROD.TXT"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(::stat("PROD.TXT", &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST_F(EditDatabaseTest, KeysWaitingWhenTheEditorClosesDoNotAnswerTheSaveQuestion) {
  dir_.write("PROD.TXT", "abcdefghi\r\n");
  machine_.answer("1").type("x").press(keys::kEsc).type("n\r");  // typed ahead: thrown away
  answer_later("");
  answer_later("n");
  machine_.display().press_when_waiting(keys::kEnter);
  edit_database(session_, catalogue_, video_, state_);
  EXPECT_EQ(data(), CrLfLines({Saved("xabcdefghi")}));
}

TEST_F(EditDatabaseTest, LineBreakingCodesTypedWithCtrlPAreSavedAsBlanksAndCounted) {
  dir_.write("PROD.TXT", "abcdefghi\r\n");
  machine_.answer("1");
  machine_.press(keys::kCtrlP).press(keys::kEnter);  // Ctrl-P, then a literal CR
  machine_.press(keys::kEsc);
  answer_later("");
  answer_later("n");
  machine_.display().press_when_waiting(keys::kEnter);  // the note about the blanked line
  machine_.display().press_when_waiting(keys::kEnter);  // "Press any key" after the build
  edit_database(session_, catalogue_, video_, state_);
  EXPECT_EQ(data(), CrLfLines({Saved(" abcdefghi")}));
}

// The lines Ctrl-Y cuts and Ctrl-K copies, put back with Ctrl-U, as the saved file holds them.
TEST_F(EditDatabaseTest, LinesCutCopiedAndPutBackAreSavedInTheirNewPlaces) {
  using namespace keys;
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::vector<std::string> saved;
  };
  const Key kToEnd = Key::Extended(scan::kCtrlPgDn);
  const Case kCases[] = {
      {"two lines cut and put back after the last",
       {kCtrlY, kCtrlY, kToEnd, kDown, kCtrlU},
       {"L3", "L4", "L1", "L2"}},
      {"two lines copied and put back twice at the top",
       {kCtrlK, kCtrlK, kCtrlPgUp, kCtrlU, kCtrlU},
       {"L1", "L2", "L1", "L2", "L1", "L2", "L3", "L4"}},
      {"a move between two cuts: only the second is put back",
       {kCtrlY, kDown, kCtrlY, kCtrlPgUp, kCtrlU},
       {"L3", "L2", "L4"}},
      {"a put back taken back with Ctrl-Z", {kCtrlK, kCtrlU, kCtrlZ}, {"L1", "L2", "L3", "L4"}},
  };
  for (const Case& c : kCases) {
    dir_.write("PROD.TXT", CrLfLines({"L1", "L2", "L3", "L4"}));
    machine_.answer("1");
    for (Key key : c.keys) {
      machine_.press(key);
    }
    machine_.press(kEsc);
    answer_later("");
    answer_later("n");
    machine_.display().press_when_waiting(kEnter);  // "Press any key" after the build
    edit_database(session_, catalogue_, video_, state_);
    std::vector<std::string> saved;
    for (const std::string& line : c.saved) {
      saved.push_back(Saved(line));
    }
    EXPECT_EQ(data(), CrLfLines(saved)) << c.name;
  }
}

TEST_F(EditDatabaseTest, ADosEndOfFileMarkIsNotALine) {
  dir_.write("PROD.TXT", "abcdefghi\r\nxyz\r\n\x1a");
  edit("", "", "n");
  EXPECT_EQ(data(), CrLfLines({Saved("abcdefghi"), Saved("xyz")}));
}

TEST_F(EditDatabaseTest, TheTypingModeCarriesToTheNextEdit) {
  dir_.write("PROD.TXT", "abcdefghi\r\n");
  machine_.answer("1").press(keys::kIns).press(keys::kEsc);
  answer_later("n");
  edit_database(session_, catalogue_, video_, state_);
  machine_.answer("1").type("Z").press(keys::kEsc);
  answer_later("");
  answer_later("n");
  machine_.display().press_when_waiting(keys::kEnter);
  edit_database(session_, catalogue_, video_, state_);
  EXPECT_EQ(data(), CrLfLines({Saved("Zbcdefghi")})) << "typed over, not inserted";
}

// Ctrl-T in the editor of a database with fields of 4, 3 and 2 columns: what the field lock's
// edits leave in the data file, each from the line's first column. Leaving the editor ends the
// lock: the next edit types as without it.
TEST_F(EditDatabaseTest, TheFieldLockKeepsEachFieldInItsColumnsInTheSavedFile) {
  struct Case {
    const char* name;
    std::string line;
    std::vector<Key> keys;
    std::string saved;
  };
  const Key x = Key::Char('x');
  const Key right = keys::kRight;
  const Case kCases[] = {
      {"typing into a field with room", "ab  cd ef", {x}, "xab cd ef"},
      {"typing into a full field", "abcdcd ef", {x}, "abcdcd ef"},
      {"Backspace inside a field", "abcdcd ef", {right, right, keys::kBackspace}, "acd cd ef"},
      {"Backspace at the second field's start",
       "abcdcd ef",
       {keys::kAltRight, keys::kBackspace},
       "abcdcd ef"},
      {"Del inside the second field", "abcdcd ef", {keys::kAltRight, keys::kDel}, "abcdd  ef"},
      {"Del at the first field's end", "abcdcd ef", {right, right, right, keys::kDel}, "abc cd ef"},
      {"typing past the record",
       "abcdcd ef",
       {keys::kAltRight, keys::kAltRight, keys::kAltRight, x},
       "abcdcd efx"},
      {"typing over", "abcdcd ef", {keys::kIns, x, keys::kIns}, "xbcdcd ef"},
  };
  for (const Case& c : kCases) {
    dir_.write("PROD.TXT", c.line + "\r\n");
    machine_.answer("1").press(keys::kCtrlT);
    for (Key key : c.keys) {
      machine_.press(key);
    }
    machine_.press(keys::kEsc);
    answer_later("");
    answer_later("n");
    machine_.display().press_when_waiting(keys::kEnter);
    edit_database(session_, catalogue_, video_, state_);
    EXPECT_EQ(data(), CrLfLines({Saved(c.saved)})) << c.name;
  }
  dir_.write("PROD.TXT", "ab  cd ef\r\n");
  machine_.answer("1").type("x").press(keys::kEsc);
  answer_later("");
  answer_later("n");
  machine_.display().press_when_waiting(keys::kEnter);
  edit_database(session_, catalogue_, video_, state_);
  EXPECT_EQ(data(), CrLfLines({Saved("xab  cd ef")})) << "the lock ended with the last edit";
}

// A file longer than the editor can hold: the note waits for a key, then the editor opens on
// lines 1-32767; the sort orders only those, and the lines past them are saved after them as
// they stood. The index build then refuses the file, and says so.
TEST_F(EditDatabaseTest, LinesPastTheEditorAreKeptInTheirPlaceAfterTheSortedOnes) {
  constexpr int kLines = 33000;
  std::string text;
  for (int k = kLines; k >= 1; --k) {
    text += Item(k) + "\r\n";  // falling, so the sort shows
  }
  dir_.write("PROD.TXT", text);
  machine_.answer("1");
  machine_.display().press_when_waiting(keys::kEnter);  // the long-file note
  machine_.press(keys::kEsc);
  answer_later("");
  answer_later("");                                     // sort
  machine_.display().press_when_waiting(keys::kEnter);  // the index builder's refusal
  edit_database(session_, catalogue_, video_, state_);
  EXPECT_EQ(machine_.display().keys_left(), 0u);
  EXPECT_EQ(state_.lines.capacity(), 32767);
  EXPECT_EQ(state_.past_editor.count, kLines - 32767);

  std::vector<std::string> expected;
  for (int k = kLines - 32767 + 1; k <= kLines; ++k) {
    expected.push_back(Saved(Item(k)));
  }
  for (int k = kLines - 32767; k >= 1; --k) {
    expected.push_back(Saved(Item(k)));
  }
  EXPECT_EQ(data(), CrLfLines(expected));
  EXPECT_NE(machine_.dump().find("PROD.TXT has more than 32767 lines"), std::string::npos)
      << machine_.dump();
  EXPECT_FALSE(dir_.exists("PROD.dat"));
}

// 32,700 lines: the note, a key, and the editor with room up to line 32767 only.
TEST_F(EditDatabaseTest, AFileNearTheLimitOpensAfterTheNoteWithTheRoomLeft) {
  std::string text;
  for (int k = 0; k < 32700; ++k) {
    text += "item\r\n";
  }
  dir_.write("PROD.TXT", text);
  machine_.answer("1");
  machine_.display().press_when_waiting(keys::kEnter);
  machine_.press(keys::kEsc);
  answer_later("n");
  edit_database(session_, catalogue_, video_, state_);
  EXPECT_EQ(machine_.display().keys_left(), 0u) << "the note took a key, the editor the Esc";
  EXPECT_EQ(state_.lines.capacity(), 32767);
  EXPECT_EQ(state_.lines[32700], "item");
  EXPECT_EQ(state_.past_editor.count, 0);
  EXPECT_EQ(data(), text);
}

// A save that fails half-way (here the file-size limit stops the write, as a full disk would)
// leaves the old data file whole and the derived files untouched, says why, and opens the
// editor again on the edited lines: the operator makes room (here by deleting lines until the
// file fits) and leaves again, and the second save holds every edit.
TEST_F(EditDatabaseTest, ASaveThatFailsKeepsTheEditsForASecondSave) {
  std::string old;
  for (int k = 0; k < 200; ++k) {
    old += "line " + std::to_string(k) + "\r\n";
  }
  dir_.write("PROD.TXT", old);
  testing::FileSizeLimit limit(8192);  // 200 saved lines are 16,200 bytes; 60 fit
  machine_.answer("1").type("EDITED ").press(keys::kEsc);
  answer_later("");
  answer_later("n");
  machine_.display().press_when_waiting(keys::kEnter);  // the failure's note
  for (int k = 0; k < 140; ++k) {
    machine_.press(keys::kCtrlY);  // Ctrl-Y: delete lines 1-140 of the reopened editor
  }
  machine_.type("AGAIN ").press(keys::kEsc);
  answer_later("");
  answer_later("n");
  machine_.display().press_when_waiting(keys::kEnter);  // "Press any key" after the build
  edit_database(session_, catalogue_, video_, state_);

  EXPECT_EQ(machine_.display().keys_left(), 0u);
  EXPECT_EQ(machine_.beeps(), 1) << "the failure beeps once";
  std::vector<std::string> expected = {Saved("AGAIN line 140")};
  for (int k = 141; k < 200; ++k) {
    expected.push_back(Saved("line " + std::to_string(k)));
  }
  EXPECT_EQ(data(), CrLfLines(expected));
  EXPECT_TRUE(dir_.exists("PROD.dat")) << "indexed after the second save";
  EXPECT_EQ(machine_.text(12, 31, 19), "Indexing Completed!");
  EXPECT_EQ(testing::NamesIn(dir_.path()),
            (std::set<std::string>{".prod.tovmu-lock", ".prod.txt.tovmu-edit", "PROD.TXT",
                                   "PROD.dat", "PROD.idx", "PROD.inx", "t.cfg"}))
      << "no temporary left beside the data file (the set's and the edit's lock files stay)";
}

// A data file in a directory that does not exist: the editor starts on empty lines, and the
// save's failure (file not found) is shown like any other instead of being passed over, so no
// index is built from a file that was never written.
TEST_F(EditDatabaseTest, ASaveIntoAMissingDirectoryIsShownAndNotPassedOver) {
  FixtureDatabase elsewhere = NarrowDatabase("NODIR\\PROD");
  dir_.write("t.cfg", ConfigurationText({elsewhere}));
  ASSERT_TRUE(read_configuration("t.cfg", catalogue_).ok());
  session_.errors.arm();  // as after an earlier index build, when 53 is otherwise passed over
  machine_.answer("1").type("item").press(keys::kEsc);
  answer_later("");
  answer_later("n");
  machine_.display().press_when_waiting(keys::kEnter);  // the failure's note
  machine_.press(keys::kEsc);
  answer_later("n");
  edit_database(session_, catalogue_, video_, state_);
  EXPECT_EQ(machine_.display().keys_left(), 0u) << "back in the editor, then no to the save";
  EXPECT_EQ(machine_.beeps(), 1);
  EXPECT_EQ(state_.lines[1], "item");
  EXPECT_EQ(testing::NamesIn(dir_.path()), (std::set<std::string>{"t.cfg"}));
}

// A save that fails and is then declined leaves the old file whole, the derived files
// untouched, and the first edit's lines in the array.
TEST_F(EditDatabaseTest, AFailedSaveThenNoKeepsTheOldFileWhole) {
  std::string old;
  for (int k = 0; k < 200; ++k) {
    old += "line " + std::to_string(k) + "\r\n";
  }
  dir_.write("PROD.TXT", old);
  testing::FileSizeLimit limit(4096);
  machine_.answer("1").type("x").press(keys::kEsc);
  answer_later("");
  answer_later("n");
  machine_.display().press_when_waiting(keys::kEnter);
  machine_.press(keys::kEsc);
  answer_later("n");
  machine_.display().press_when_waiting(keys::kEnter);  // the note on the thrown-away copy
  edit_database(session_, catalogue_, video_, state_);
  EXPECT_EQ(machine_.display().keys_left(), 0u);
  EXPECT_EQ(data(), old);
  EXPECT_EQ(state_.lines[1], "xline 0");
  EXPECT_EQ(testing::NamesIn(dir_.path()),
            (std::set<std::string>{".prod.txt.tovmu-edit", "PROD.TXT", "t.cfg"}));
}

// A data file that another copy of the program is editing, reached through another
// configuration's spelling of its name or in another process: the operation says so, naming the
// process, and goes back to the menu with nothing loaded and every file as it was.
TEST_F(EditDatabaseTest, ADataFileThatAnotherCopyIsEditingIsNotOpened) {
  struct Case {
    const char* holder_name;  // the data file as the other copy names it
    bool in_a_child;
  };
  const Case kCases[] = {
      {"PROD.TXT", true},
      {"prod.txt", false},
      {"Sub\\..\\Prod.Txt", true},
  };
  std::filesystem::create_directory("Sub");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.holder_name);
    dir_.write("PROD.TXT", "abcdefghi\r\n");
    std::optional<EditingChild> child;
    EditLock own;
    pid_t holder = ::getpid();
    if (c.in_a_child) {
      child.emplace(c.holder_name);
      holder = child->pid();
    } else {
      ASSERT_EQ(own.try_lock(c.holder_name), EditLock::Attempt::kTaken);
    }
    const int beeps = machine_.beeps();
    machine_.answer("1").press(keys::kEnter);
    edit_database(session_, catalogue_, video_, state_);
    EXPECT_EQ(machine_.display().keys_left(), 0u) << "the selection, then a key for the note";
    EXPECT_EQ(machine_.beeps(), beeps + 1);
    std::string said = machine_.row(11);
    said.erase(said.find_last_not_of(' ') + 1);
    said += " " + machine_.row(12);
    EXPECT_NE(said.find("PROD.TXT is being edited by another copy of TOVMU (process " +
                        std::to_string(holder) + "), so it was left as it was."),
              std::string::npos)
        << machine_.dump();
    EXPECT_EQ(state_.lines.capacity(), 0) << "nothing loaded";
    EXPECT_EQ(data(), "abcdefghi\r\n");
    EXPECT_FALSE(dir_.exists("PROD.dat"));
  }
}

}  // namespace
}  // namespace tovmu
