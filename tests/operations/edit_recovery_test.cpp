// The edit operation and its recovery copy: an edit left in the editor leaves its text in the
// copy; the next edit offers it (R edits the recovered text, D deletes the copy and edits the
// file, Esc goes back with the copy kept), says how many lines differ and whether the file
// changed since; a copy that is not this file's, or cannot be read, is named and not offered;
// a save removes the copy and a failed save keeps it. The count of differing lines has its
// own table.
#include "operations/edit_recovery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "doorfiles/recovery_copy.h"
#include "harness/directory_listing.h"
#include "harness/edit_operation_fixture.h"
#include "harness/file_size_limit.h"
#include "operations/edit_database.h"
#include "platform/program_end.h"

namespace tovmu {
namespace {

using testing::NamesIn;

constexpr const char* kCopy = ".PROD.TXT.tovmu-recover";

std::string Saved(std::string line) {
  line.resize(kSavedLineLength, ' ');
  return line + "\r\n";
}

class EditRecoveryTest : public testing::EditOperationFixture {
 protected:
  void SetUp() override {
    EditOperationFixture::SetUp();
    dir_.write("PROD.TXT", "abcdefghi\r\nsecond\r\n");
  }

  // An edit whose run ends in the editor (the keys run out, as at a hangup) after `typed`.
  void LeaveAnEdit(std::string_view typed) {
    machine_.answer("1").type(typed);
    EXPECT_THROW(edit_database(session_, catalogue_, video_, state_), ScriptExhausted);
  }
  // The next edit: the selection, then `keys` at the offer and in what follows.
  void EditAgain(std::initializer_list<Key> keys) {
    machine_.answer("1");
    for (Key key : keys) {
      machine_.display().press_when_waiting(key);
    }
  }
  std::string CopyTime() {
    CopyReading reading = ReadRecoveryCopy("PROD.TXT", true);
    EXPECT_EQ(reading.finding, CopyFinding::kFound) << reading.cause;
    return CopyTimeText(reading.copy.origin.copied);
  }
  std::string data() const { return dir_.read("PROD.TXT"); }
};

TEST_F(EditRecoveryTest, EscAtTheOfferGoesBackWithTheCopyKeptAndSaysWhatItIs) {
  LeaveAnEdit("new ");
  EXPECT_EQ(data(), "abcdefghi\r\nsecond\r\n");
  std::string copy_bytes = dir_.read(kCopy);
  EditAgain({keys::kEsc});
  edit_database(session_, catalogue_, video_, state_);
  EXPECT_EQ(machine_.text(7, 1, 74),
            "Recovery copy of an unsaved edit of PROD.TXT, written " + CopyTime() + ".");
  EXPECT_EQ(machine_.text(8, 1, 67),
            "It differs from the file in 1 line; the file has not changed since.");
  EXPECT_EQ(machine_.text(10, 1, 73),
            "R = edit the copy   D = delete it, edit the file   Esc = back to the menu");
  EXPECT_EQ(dir_.read(kCopy), copy_bytes);
  EXPECT_EQ(data(), "abcdefghi\r\nsecond\r\n");
}

TEST_F(EditRecoveryTest, RGivesTheRecoveredTextAndItsSaveRemovesTheCopy) {
  LeaveAnEdit("new ");
  EditAgain({Key::Char('r'), keys::kEsc, keys::kEnter, Key::Char('n'), keys::kEnter, keys::kEnter});
  edit_database(session_, catalogue_, video_, state_);
  EXPECT_EQ(data(), Saved("new abcdefghi") + Saved("second"));
  EXPECT_EQ(NamesIn(dir_.path()),
            (std::set<std::string>{".prod.tovmu-lock", ".prod.txt.tovmu-edit", "PROD.TXT",
                                   "PROD.dat", "PROD.idx", "PROD.inx", "t.cfg"}));
}

TEST_F(EditRecoveryTest, DDeletesTheCopyAndEditsTheFile) {
  LeaveAnEdit("new ");
  // D, then Esc in the editor with nothing changed and "n": nothing to throw away, no note.
  EditAgain({Key::Char('D'), keys::kEsc, Key::Char('n'), keys::kEnter});
  edit_database(session_, catalogue_, video_, state_);
  EXPECT_EQ(state_.lines[1], "abcdefghi");
  EXPECT_EQ(data(), "abcdefghi\r\nsecond\r\n");
  EXPECT_EQ(NamesIn(dir_.path()),
            (std::set<std::string>{".prod.txt.tovmu-edit", "PROD.TXT", "t.cfg"}));
  EXPECT_EQ(machine_.display().keys_left(), 0u);
}

TEST_F(EditRecoveryTest, OtherKeysAtTheOfferBeepAndWait) {
  LeaveAnEdit("x");
  int beeps = machine_.display().beeps();
  EditAgain({Key::Char('y'), keys::kEnter, keys::kEsc});
  edit_database(session_, catalogue_, video_, state_);
  EXPECT_EQ(machine_.display().beeps() - beeps, 2);
  EXPECT_TRUE(dir_.exists(kCopy));
}

TEST_F(EditRecoveryTest, AFileChangedOnDiskSinceIsSaidAndTheLinesCountedAgainstIt) {
  LeaveAnEdit("new ");
  dir_.write("PROD.TXT", "abcdefghi\r\nsecond\r\nthird\r\nfourth\r\n");
  EditAgain({keys::kEsc});
  edit_database(session_, catalogue_, video_, state_);
  EXPECT_EQ(machine_.text(8, 1, 72),
            "It differs from the file in 3 lines; the file has changed on disk since.");
}

// A copy renamed from another data file's, a FIFO at the copy's name: each named, not
// offered, and the editor opens on the file, which is never changed.
TEST_F(EditRecoveryTest, ACopyOfAnotherFileOrAFifoIsNamedAndNotOffered) {
  dir_.write("OTHER.TXT", "other\r\n");
  RecoveryOrigin origin;
  SetDirectoryOf("OTHER.TXT", origin);
  LineArray lines(3);
  lines[1] = "other's edit";
  ASSERT_TRUE(WriteRecoveryCopy("OTHER.TXT", origin, lines, {}).ok());
  std::filesystem::rename(".OTHER.TXT.tovmu-recover", kCopy);
  struct Case {
    const char* what;
    std::string note;
  };
  for (const Case& c : {Case{"another file's", "was made from OTHER.TXT in another place"},
                        Case{"a FIFO", "is not read: it is not a regular file"}}) {
    if (std::string(c.what) == "a FIFO") {
      std::filesystem::remove(kCopy);
      ASSERT_EQ(::mkfifo(kCopy, 0600), 0);
    }
    // The note's key, then Esc in the editor and "n" to the save question.
    EditAgain({keys::kEnter});
    machine_.press(keys::kEsc);
    answer_later("n");
    edit_database(session_, catalogue_, video_, state_);
    EXPECT_EQ(state_.lines[1], "abcdefghi") << c.what;
    EXPECT_EQ(data(), "abcdefghi\r\nsecond\r\n") << c.what;
    EXPECT_EQ(machine_.display().keys_left(), 0u) << c.what;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(kCopy))) << c.what;
  }
}

// The save fails (the file may not grow past 2 KB; the copy, unpadded, fits): the copy stays,
// holding the edit, and the edit goes back to the editor.
TEST_F(EditRecoveryTest, AFailedSaveKeepsTheCopy) {
  std::string old;
  for (int k = 0; k < 40; ++k) {
    old += "line " + std::to_string(k) + "\r\n";
  }
  dir_.write("PROD.TXT", old);
  testing::FileSizeLimit limit(2048);
  machine_.answer("1").type("x").press(keys::kEsc);
  answer_later("");
  answer_later("n");
  machine_.display().press_when_waiting(keys::kEnter);  // the failed save's note
  EXPECT_THROW(edit_database(session_, catalogue_, video_, state_), ScriptExhausted);
  EXPECT_EQ(data(), old);
  CopyReading reading = ReadRecoveryCopy("PROD.TXT");
  ASSERT_EQ(reading.finding, CopyFinding::kFound) << reading.cause;
  EXPECT_EQ(reading.copy.text.lines[1], "xline 0");
}

TEST(LinesThatDifferTest, CountsLinesOneTextHasAndTheOtherLacks) {
  struct Case {
    const char* what;
    std::vector<std::string> a, b;
    std::string a_past;
    int differing;
  };
  const std::vector<Case> cases = {
      {"the same", {"x", "y"}, {"x", "y"}, "", 0},
      {"one changed", {"x", "y"}, {"x", "z"}, "", 1},
      {"one added", {"x", "y", "new"}, {"x", "y"}, "", 1},
      {"one removed", {"x"}, {"x", "y"}, "", 1},
      {"sorted", {"b", "a"}, {"a", "b"}, "", 0},
      {"a duplicate counts", {"x", "x"}, {"x"}, "", 1},
      {"trailing empty lines do not", {"x", "", ""}, {"x"}, "", 0},
      {"lines past the editor count", {"x"}, {"x"}, "far\n", 1},
  };
  for (const Case& c : cases) {
    LineArray a(static_cast<int>(c.a.size()) + 5);
    LineArray b(static_cast<int>(c.b.size()) + 5);
    for (std::size_t i = 0; i < c.a.size(); ++i) {
      a[static_cast<int>(i) + 1] = c.a[i];
    }
    for (std::size_t i = 0; i < c.b.size(); ++i) {
      b[static_cast<int>(i) + 1] = c.b[i];
    }
    LinesPastTheEditor a_past{c.a_past, c.a_past.empty() ? 0 : 1};
    EXPECT_EQ(LinesThatDiffer(a, a_past, b, {}), c.differing) << c.what;
    EXPECT_EQ(LinesThatDiffer(b, {}, a, a_past), c.differing) << c.what << ", the other way";
  }
}

}  // namespace
}  // namespace tovmu
