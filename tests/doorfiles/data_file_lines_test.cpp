#include "doorfiles/data_file_lines.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "files/text_input_file.h"
#include "harness/directory_listing.h"
#include "harness/headless_machine.h"
#include "harness/scratch_directory.h"
#include "platform/key.h"
#include "platform/program_end.h"
#include "support/line_array.h"

namespace tovmu {
namespace {

using testing::CrLfLines;
using testing::HeadlessMachine;
using testing::ScratchDirectory;

TEST(LoadDataFileTest, LinesAsReadThenAHundredSpares) {
  ScratchDirectory dir;
  std::string long_line(300, 'x');
  dir.write("DATA.TXT", "first  \r\n\r\n" + long_line + "\nlast");
  HeadlessMachine machine;
  LineArray lines;
  LoadResult result = LoadDataFile(machine.machine(), "data.txt", lines);
  ASSERT_EQ(result.outcome, LoadOutcome::kLoaded);
  ASSERT_EQ(lines.capacity(), 4 + kSpareLines);
  EXPECT_EQ(lines[1], "first  ") << "nothing trimmed";
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], long_line) << "no length limit";
  EXPECT_EQ(lines[4], "last");
  for (int k = 5; k <= lines.capacity(); ++k) {
    ASSERT_EQ(lines[k], "") << k;
  }
}

// What the load remembers of the file against what stands at its name later: every way another
// program may write it since (in place, longer or as long; renamed over it; removed; created
// where there was none) is told apart from a file left alone. The file is dated well before the
// load, as a file written before an edit is: a rewrite within the same tick of the system's
// clock would keep its time.
TEST(LoadDataFileTest, TheLoadsIdentityTellsAnyWriteSinceIt) {
  struct Case {
    const char* what;
    bool exists_at_load;
    void (*write)();
    bool changed;
  };
  const Case kCases[] = {
      {"left alone", true, [] {}, false},
      {"read by another program", true,
       [] {
         std::string first;
         EXPECT_TRUE(std::getline(std::ifstream("DATA.TXT"), first));
       },
       false},
      {"a line appended", true,
       [] { std::ofstream("DATA.TXT", std::ios::binary | std::ios::app) << "more\r\n"; }, true},
      {"rewritten in place, as long", true,
       [] { std::ofstream("DATA.TXT", std::ios::binary | std::ios::in) << "TWO"; }, true},
      {"replaced by a rename", true,
       [] {
         std::ofstream("NEW.TMP", std::ios::binary) << "one\r\ntwo\r\n";
         ASSERT_EQ(std::rename("NEW.TMP", "DATA.TXT"), 0);
       },
       true},
      {"removed", true, [] { ASSERT_EQ(std::remove("DATA.TXT"), 0); }, true},
      {"created", false, [] { std::ofstream("DATA.TXT", std::ios::binary) << "x\r\n"; }, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    if (c.exists_at_load) {
      dir.write("DATA.TXT", "one\r\ntwo\r\n");
      const struct timespec long_ago[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, "DATA.TXT", long_ago, 0), 0);
    }
    HeadlessMachine machine;
    LineArray lines;
    LoadResult result = LoadDataFile(machine.machine(), "data.txt", lines);
    EXPECT_EQ(result.identity.has_value(), c.exists_at_load);
    EXPECT_EQ(DataFileIdentity("data.txt"), result.identity) << "nothing written yet";
    c.write();
    EXPECT_EQ(DataFileIdentity("data.txt") != result.identity, c.changed);
  }
}

TEST(LoadDataFileTest, EmptyMissingAndUnreadableFiles) {
  ScratchDirectory dir;
  dir.write("EMPTY.TXT", "");
  ::mkdir("DIR.TXT", 0755);
  HeadlessMachine machine;
  LineArray lines;

  EXPECT_EQ(LoadDataFile(machine.machine(), "EMPTY.TXT", lines).outcome, LoadOutcome::kLoaded);
  EXPECT_EQ(lines.capacity(), kSpareLines);

  EXPECT_EQ(LoadDataFile(machine.machine(), "NEW.TXT", lines).outcome, LoadOutcome::kNewFile);
  EXPECT_EQ(lines.capacity(), kSpareLines - 1);
  EXPECT_EQ(LoadDataFile(machine.machine(), "NODIR\\NEW.TXT", lines).outcome,
            LoadOutcome::kNewFile);

  LoadResult directory = LoadDataFile(machine.machine(), "DIR.TXT", lines);
  EXPECT_EQ(directory.outcome, LoadOutcome::kUnreadable);
  EXPECT_NE(directory.cause.find("DIR.TXT"), std::string::npos) << directory.cause;
  EXPECT_EQ(lines.capacity(), 0) << "nothing to edit, so nothing to save over the file";
}

TEST(LoadDataFileTest, AnEndOfFileMarkEndsTheText) {
  ScratchDirectory dir;
  dir.write("DOS.TXT", "one\r\ntwo\r\n\x1a");
  HeadlessMachine machine;
  LineArray lines;
  ASSERT_EQ(LoadDataFile(machine.machine(), "DOS.TXT", lines).outcome, LoadOutcome::kLoaded);
  EXPECT_EQ(lines.capacity(), 2 + kSpareLines);
  EXPECT_EQ(lines[2], "two");
  EXPECT_EQ(lines[3], "");
}

// A load into the array that an earlier edit left behind, lines typed into its spares
// included: only the new file's lines, then empty spares, whatever the old lines held.
TEST(LoadDataFileTest, ALoadIntoAnEarlierArrayHoldsOnlyTheNewFile) {
  ScratchDirectory dir;
  dir.write("BIG.TXT", CrLfLines({std::string(79, 'a'), std::string(79, 'b'), "c", "d", "e"}));
  dir.write("SMALL.TXT", "one\r\ntwo");
  HeadlessMachine machine;
  LineArray lines;
  ASSERT_EQ(LoadDataFile(machine.machine(), "BIG.TXT", lines).outcome, LoadOutcome::kLoaded);
  for (int k = 6; k <= lines.capacity(); ++k) {
    lines[k] = "typed into spare line " + std::to_string(k);
  }

  ASSERT_EQ(LoadDataFile(machine.machine(), "SMALL.TXT", lines).outcome, LoadOutcome::kLoaded);
  ASSERT_EQ(lines.capacity(), 2 + kSpareLines);
  EXPECT_EQ(lines[1], "one");
  EXPECT_EQ(lines[2], "two");
  for (int k = 3; k <= lines.capacity(); ++k) {
    ASSERT_EQ(lines[k], "") << k;
  }

  ASSERT_EQ(LoadDataFile(machine.machine(), "BIG.TXT", lines).outcome, LoadOutcome::kLoaded);
  ASSERT_EQ(lines.capacity(), 5 + kSpareLines);
  EXPECT_EQ(lines[1], std::string(79, 'a'));
  EXPECT_EQ(lines[5], "e");
  for (int k = 6; k <= lines.capacity(); ++k) {
    ASSERT_EQ(lines[k], "") << k;
  }

  ::mkdir("DIR.TXT", 0755);
  EXPECT_EQ(LoadDataFile(machine.machine(), "DIR.TXT", lines).outcome, LoadOutcome::kUnreadable);
  EXPECT_EQ(lines.capacity(), 0) << "an unreadable file leaves nothing of the earlier one";
}

// The lines past the editor's reach are held aside in order and written after the array's,
// in the saved form; the array stops at the editor's last line.
TEST(LoadDataFileTest, LinesPastTheEditorAreHeldAsideAndSavedAfterTheRest) {
  ScratchDirectory dir;
  std::string text;
  for (int k = 1; k <= kMaxEditorLine + 3; ++k) {
    text += (k > kMaxEditorLine + 1 ? "          past " : "line ") + std::to_string(k) + "\n";
  }
  text += "no line end";
  dir.write("LONG.TXT", text);
  HeadlessMachine machine;
  LineArray lines;
  LoadResult result = LoadDataFile(machine.machine(), "LONG.TXT", lines);
  ASSERT_EQ(result.outcome, LoadOutcome::kLoaded);
  EXPECT_EQ(result.line_count, kMaxEditorLine + 4);
  EXPECT_EQ(lines.capacity(), kMaxEditorLine);
  EXPECT_EQ(lines[kMaxEditorLine], "line " + std::to_string(kMaxEditorLine));
  EXPECT_EQ(result.past_editor.count, 4);
  EXPECT_EQ(result.past_editor.text,
            "line 32768\n          past 32769\n          past 32770\n"
            "no line end\n");

  SavedFormChanges changes = SavedFormChangesOf(lines, result.past_editor);
  EXPECT_EQ(changes.left_out, 2) << "the lines held aside count as well";
  ASSERT_TRUE(WriteDataFile("OUT.TXT", lines, result.past_editor).ok());
  std::string saved = dir.read("OUT.TXT");
  std::string tail;
  for (const char* line : {"line 32768", "no line end"}) {
    std::string padded = line;
    padded.resize(79, ' ');
    tail += padded + "\r\n";
  }
  EXPECT_EQ(saved.size(), static_cast<std::size_t>(kMaxEditorLine + 2) * 81);
  EXPECT_EQ(saved.substr(saved.size() - tail.size()), tail);
}

// A line keeps no more storage than about twice its text, whatever an earlier load left in
// the array, so the memory follows the file being edited.
TEST(LoadDataFileTest, NoLineKeepsTheStorageOfALongerEarlierLine) {
  ScratchDirectory dir;
  dir.write("WIDE.TXT", CrLfLines({std::string(200000, 'w'), std::string(300000, 'v')}));
  dir.write("NARROW.TXT", "n\r\n");
  HeadlessMachine machine;
  LineArray lines;
  ASSERT_EQ(LoadDataFile(machine.machine(), "WIDE.TXT", lines).outcome, LoadOutcome::kLoaded);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_LE(lines[k].capacity(), 2 * lines[k].size()) << k;
  }
  ASSERT_EQ(LoadDataFile(machine.machine(), "NARROW.TXT", lines).outcome, LoadOutcome::kLoaded);
  for (int k = 1; k <= lines.capacity(); ++k) {
    ASSERT_LE(lines[k].capacity(), 1024u) << k;
  }
}

// A line may hold kMaxLineBytes bytes, kept or held aside; one byte more and the file is refused,
// naming the line, and nothing of it is left to edit or to save over it.
TEST(LoadDataFileTest, ALineLongerThanALineMayHoldRefusesTheFile) {
  struct Case {
    int line_number;  // where the long line stands
    std::size_t length;
    bool loads;
  };
  const Case kCases[] = {
      {1, kMaxLineBytes, true},
      {1, kMaxLineBytes + 1, false},
      {3, kMaxLineBytes + 1, false},
      {kMaxEditorLine + 2, kMaxLineBytes, true},
      {kMaxEditorLine + 2, kMaxLineBytes + 1, false},
  };
  ScratchDirectory dir;
  HeadlessMachine machine;
  for (const Case& c : kCases) {
    std::string text;
    for (int k = 1; k < c.line_number; ++k) {
      text += "short\r\n";
    }
    text += std::string(c.length, 'w') + "\r\nlast\r\n";
    dir.write("WIDE.TXT", text);
    LineArray lines;
    LoadResult result = LoadDataFile(machine.machine(), "WIDE.TXT", lines);
    const std::string what = std::to_string(c.length) + " at line " + std::to_string(c.line_number);
    if (c.loads) {
      ASSERT_EQ(result.outcome, LoadOutcome::kLoaded) << what;
      EXPECT_EQ(result.line_count, c.line_number + 1) << what;
      continue;
    }
    ASSERT_EQ(result.outcome, LoadOutcome::kUnreadable) << what;
    EXPECT_EQ(result.cause, std::string("WIDE.TXT, line ") + std::to_string(c.line_number) +
                                ": longer than " + std::to_string(kMaxLineBytes) +
                                " bytes, the most a line may hold")
        << what;
    EXPECT_EQ(lines.capacity(), 0) << what;
  }
}

// F1 ends a long load, between the pieces it is read in: of a file of one long line, and of a
// file of many short ones, whose lines are made as each piece is scanned.
TEST(LoadDataFileTest, TheQuitKeyEndsALongLoad) {
  ScratchDirectory dir;
  dir.write("LONG.TXT", std::string(8 * 1024 * 1024, 'x'));
  std::string many;
  for (int k = 0; k < kMaxEditorLine; ++k) {
    many += "a line of 20 bytes\r\n";
  }
  dir.write("MANY.TXT", many);
  for (const char* name : {"LONG.TXT", "MANY.TXT"}) {
    HeadlessMachine machine;
    machine.machine().keyboard().set_quit_trap(true);
    machine.display().press_after_steps(keys::kF1, 3);
    LineArray lines;
    EXPECT_THROW(LoadDataFile(machine.machine(), name, lines), QuitKeyPressed) << name;
  }
}

// Each code that would break the line on reading, alone and at the ends of the saved part; one
// past column 79 is cut away with the rest and does not count.
TEST(SaveDataFileTest, EachLineBreakingCodeCountsOnceWithinTheSavedColumns) {
  struct Case {
    std::string line;
    int blanked;
    std::string saved;  // before padding
  };
  const std::string body(77, 'x');
  const Case kCases[] = {
      {"plain text", 0, "plain text"},
      {"\r" + body, 1, " " + body},
      {"\n" + body, 1, " " + body},
      {"\x1a" + body, 1, " " + body},
      {body + "y\r", 1, body + "y "},
      {body + "y\n", 1, body + "y "},
      {body + "y\x1a", 1, body + "y "},
      {body + "yz\r\n\x1a", 0, body + "yz"},
      // Nothing but codes: all blanks once saved, so the line is left out and nothing is lost.
      {"\r\n\x1a\r", 0, "    "},
  };
  for (const Case& c : kCases) {
    LineArray lines(1);
    lines[1] = c.line;
    std::string expected = c.saved;
    expected.resize(79, ' ');
    std::string saved;
    ToSavedLine(c.line, saved);
    EXPECT_EQ(saved, expected) << ::testing::PrintToString(c.line);
    EXPECT_EQ(SavedFormChangesOf(lines).blanked, c.blanked) << ::testing::PrintToString(c.line);
    EXPECT_EQ(lines[1], c.line) << "counting changes no line";
  }
}

// Only a line that loses text counts: blanks past column 79, or an empty or blank line left
// out, lose nothing.
TEST(SaveDataFileTest, CutAndLeftOutCountOnlyLinesThatLoseText) {
  struct Case {
    std::string line;
    int cut;
    int left_out;
  };
  const std::string full(79, 'x');
  const Case kCases[] = {
      {full, 0, 0},
      {full + "y", 1, 0},
      {full + "     ", 0, 0},
      {full + "   y", 1, 0},
      {"", 0, 0},
      {std::string(120, ' '), 0, 0},
      {"          ten blanks first", 0, 1},
      {"         nine blanks first", 0, 0},
      {std::string(79, ' ') + "text only past 79", 0, 1},
      {"          " + full, 0, 1},  // left out, so not cut as well
  };
  for (const Case& c : kCases) {
    LineArray lines(1);
    lines[1] = c.line;
    SavedFormChanges changes = SavedFormChangesOf(lines);
    EXPECT_EQ(changes.cut, c.cut) << ::testing::PrintToString(c.line);
    EXPECT_EQ(changes.left_out, c.left_out) << ::testing::PrintToString(c.line);
    EXPECT_EQ(changes.any(), c.cut + c.left_out > 0) << ::testing::PrintToString(c.line);
  }
}

TEST(SaveDataFileTest, SeventyNineCharactersCrLfAndBlankStartsLeftOut) {
  ScratchDirectory dir;
  LineArray lines(6);
  lines[1] = "short";
  lines[2] = std::string(100, 'L');
  lines[3] = "          text after ten blanks is dropped";
  lines[4] = "";
  lines[5] = "         x";  // nine blanks: kept
  lines[6] =
      "a\rb\nc\x1a"
      "d";
  SavedFormChanges changes = SavedFormChangesOf(lines);
  EXPECT_EQ(changes.blanked, 1);
  EXPECT_EQ(changes.cut, 1);
  EXPECT_EQ(changes.left_out, 1);
  ASSERT_TRUE(WriteDataFile("OUT.TXT", lines).ok());
  auto pad = [](std::string text) {
    text.resize(79, ' ');
    return text;
  };
  EXPECT_EQ(dir.read("OUT.TXT"),
            CrLfLines({pad("short"), std::string(79, 'L'), pad("         x"), pad("a b c d")}));
  EXPECT_EQ(lines[2], std::string(100, 'L')) << "the array keeps the text as edited";
}

TEST(SaveDataFileTest, ReplacesTheExistingFileKeepingItsModeAndLeavesNoTemporary) {
  ScratchDirectory dir;
  dir.write("DATA.TXT", "old\r\n");
  ::chmod("DATA.TXT", 0640);
  LineArray lines(1);
  lines[1] = "new";
  ASSERT_TRUE(WriteDataFile("data.txt", lines).ok());
  std::string expected = "new";
  expected.resize(79, ' ');
  EXPECT_EQ(dir.read("DATA.TXT"), expected + "\r\n") << "found ignoring case and replaced";
  struct stat info {};
  ASSERT_EQ(::stat("DATA.TXT", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(testing::NamesIn(dir.path()).size(), 1u);
}

// Another program writes the file while the save writes its own: the look just before the
// rename sees it, and their file stays as they wrote it, with no temporary left; a file left
// alone is replaced.
TEST(SaveDataFileTest, AFileWrittenDuringTheSaveIsNotReplaced) {
  for (bool other_writes : {true, false}) {
    SCOPED_TRACE(other_writes ? "written meanwhile" : "left alone");
    ScratchDirectory dir;
    dir.write("DATA.TXT", "old\r\n");
    const std::optional<FileIdentity> loaded = DataFileIdentity("DATA.TXT");
    LineArray lines(1);
    lines[1] = "new";
    int asked = 0;
    FileStatus status = WriteDataFile("data.txt", lines, {}, [&] {
      ++asked;
      EXPECT_EQ(testing::NamesIn(dir.path()).size(), 2u) << "asked with the new file complete";
      if (other_writes) {
        dir.write("DATA.TXT", "theirs\r\n");
      }
      return DataFileIdentity("DATA.TXT") == loaded;
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(testing::NamesIn(dir.path()).size(), 1u) << "no temporary left";
    if (other_writes) {
      EXPECT_FALSE(status.ok());
      EXPECT_EQ(status.cause,
                "DATA.TXT was written by another program while it was being saved, so it was "
                "not replaced");
      EXPECT_EQ(dir.read("DATA.TXT"), "theirs\r\n");
    } else {
      EXPECT_TRUE(status.ok()) << status.cause;
      EXPECT_EQ(dir.read("DATA.TXT").substr(0, 3), "new");
    }
  }
}

}  // namespace
}  // namespace tovmu
