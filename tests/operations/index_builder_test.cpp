// The index builder on disk: the three derived files byte for byte for small data files, the
// build's screens, and the rule that the old files stay whole and consistent unless a build
// completes (a quit in the middle, a failed write, a missing data file, too many lines).
#include "operations/index_builder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "catalogue/configuration_file.h"
#include "doorfiles/derived_files.h"
#include "doorfiles/derived_set.h"
#include "files/replacement_file.h"
#include "files/text_input_file.h"
#include "harness/configuration_fixture.h"
#include "harness/directory_listing.h"
#include "harness/file_size_limit.h"
#include "harness/headless_machine.h"
#include "harness/product_entry.h"
#include "harness/scoped_rename_step.h"
#include "harness/scratch_directory.h"
#include "platform/program_end.h"

namespace tovmu {
namespace {

using testing::FileSizeLimit;

using namespace std::string_literals;
using testing::ConfigurationText;
using testing::FixtureDatabase;
using testing::HeadlessMachine;
using testing::NarrowDatabase;
using testing::ScratchDirectory;

// 80-byte records of the given lines.
std::string Records(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    std::string record = line.substr(0, 80);
    record.resize(80, ' ');
    out += record;
  }
  return out;
}

// The names in the directory, sorted; the set's lock file, which stays once a build has run,
// left out.
std::vector<std::string> FilesIn(const ScratchDirectory& dir) {
  std::vector<std::string> names;
  for (const std::string& name : testing::NamesIn(dir.path())) {
    if (!name.ends_with(".tovmu-lock")) {
      names.push_back(name);
    }
  }
  return names;
}

struct ByteCase {
  const char* what;
  const char* database_name;
  std::vector<int> widths;
  int index_field_1;
  int index_field_2;
  std::string data;
  const char* base;
  std::string records;
  std::string primary_index;
  std::string secondary_index;
};

// Widths 4, 3, 2 unless a case says otherwise: field 1 is columns 1-4, field 2 columns 5-7.
// clang-format off
const ByteCase kByteCases[] = {
    {"short lines", "PROD", {4, 3, 2}, 1, 2,
     "ACMEbol12\r\nACME\r\nAC\r\n", "PROD",
     Records({"ACMEbol12", "ACME", "AC"}),
     "ACME\x01\x00"s "AC  \x03\x00"s,
     "BOL      "},
    {"keys ending inside a field are shorter keys", "PROD", {4, 3, 2}, 1, 2,
     "AC\r\nAC  x\r\n", "PROD",
     Records({"AC", "AC  x"}),
     "AC  \x01\x00"s "AC  \x02\x00"s,
     "   X  "},
    {"an empty first key writes no record", "PROD", {4, 3, 2}, 1, 2,
     "\r\nab\r\nab\r\n", "PROD",
     Records({"", "ab", "ab"}),
     "AB  \x02\x00"s,
     "         "},
    {"keys differing in case only are one key", "PROD", {4, 3, 2}, 1, 2,
     "Acme1\r\nACME2\r\nacmE3\r\n", "PROD",
     Records({"Acme1", "ACME2", "acmE3"}),
     "ACME\x01\x00"s,
     "1  2  3  "},
    {"codes 128-255 stay as they are", "PROD", {4, 3, 2}, 1, 2,
     "\xE1\x84rz\xFFq\r\n", "PROD",
     Records({"\xE1\x84rz\xFFq"}),
     "\xE1\x84RZ\x01\x00"s,
     "\xFFQ "},
    {"unsorted runs give a record per change", "PROD", {4, 3, 2}, 1, 2,
     "BBBB\r\nAAAA\r\nBBBB\r\nBBBB\r\n", "PROD",
     Records({"BBBB", "AAAA", "BBBB", "BBBB"}),
     "BBBB\x01\x00"s "AAAA\x02\x00"s "BBBB\x03\x00"s,
     std::string(12, ' ')},
    {"both indexes on the same field", "PROD", {4, 3, 2}, 2, 2,
     "xxxxabc\r\nyyyyabc\r\nzzzzabd\r\n", "PROD",
     Records({"xxxxabc", "yyyyabc", "zzzzabd"}),
     "ABC\x01\x00"s "ABD\x03\x00"s,
     "ABCABCABD"},
    {"a line longer than 80 is cut in the record file", "PROD", {4, 75}, 1, 2,
     "abcd" + std::string(74, 'x') + "yz0123\r\n", "PROD",
     Records({"abcd" + std::string(74, 'x') + "yz"}),
     "ABCD\x01\x00"s,
     std::string(74, 'X') + "Y"},
    {"CR LF, a lone CR and a lone LF end lines; no CR stays", "PROD", {4, 3, 2}, 1, 2,
     "abcd\r\r\nef\rgh\nij", "PROD",
     Records({"abcd", "", "ef", "gh", "ij"}),
     "ABCD\x01\x00"s "    \x02\x00"s "EF  \x03\x00"s "GH  \x04\x00"s "IJ  \x05\x00"s,
     std::string(15, ' ')},
    {"a dot in the name ends the base name", "PROD.V2", {4, 3, 2}, 1, 2,
     "ab\r\n", "PROD",
     Records({"ab"}),
     "AB  \x01\x00"s,
     "   "},
    {"an empty data file gives three empty files", "PROD", {4, 3, 2}, 1, 2,
     "", "PROD",
     "",
     "",
     ""},
};
// clang-format on

TEST(DerivedFilesTest, ByteForByte) {
  for (const ByteCase& c : kByteCases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    HeadlessMachine program;
    Session session(program.machine());
    std::string data_file = std::string(c.database_name) + ".TXT";
    dir.write(data_file, c.data);
    CatalogueEntry entry =
        testing::EntryWith(c.widths, c.index_field_1, c.index_field_2, c.database_name);

    ASSERT_EQ(write_derived_files(session, entry), BuildOutcome::kBuilt);
    std::string base = c.base;
    EXPECT_EQ(dir.read(base + ".dat"), c.records);
    EXPECT_EQ(dir.read(base + ".idx"), c.primary_index);
    EXPECT_EQ(dir.read(base + ".inx"), c.secondary_index);
    std::vector<std::string> expected = {base + ".dat", base + ".idx", base + ".inx", data_file};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesIn(dir), expected) << "no temporary file stays behind";
  }
}

// The whole operation on entry 1 of a one-database configuration in a scratch directory.
class IndexBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FixtureDatabase products = NarrowDatabase("PROD");
    dir_.write("t.cfg", ConfigurationText({products}));
    session_.config_path = "t.cfg";
    ASSERT_TRUE(read_configuration("t.cfg", catalogue_).ok());
    session_.console.set_quit_trap(true);
  }

  void WriteData(int lines, const std::string& prefix) {
    std::string data;
    for (int i = 1; i <= lines; ++i) {
      data += prefix + std::to_string(i / 10) + "\r\n";
    }
    dir_.write("PROD.TXT", data);
  }

  struct Derived {
    std::string records, primary_index, secondary_index;
    bool operator==(const Derived&) const = default;
  };
  Derived ReadDerived() const {
    return {dir_.read("PROD.dat"), dir_.read("PROD.idx"), dir_.read("PROD.inx")};
  }

  // An older set of derived files, as a build of an earlier data file left them.
  Derived BuildOldFiles() {
    WriteData(40, "old");
    program_.press(keys::kEnter);
    EXPECT_TRUE(try_build_index_files(session_, catalogue_, 1));
    return ReadDerived();
  }

  ScratchDirectory dir_;
  HeadlessMachine program_;
  Session session_{program_.machine()};
  Catalogue catalogue_;
};

TEST_F(IndexBuilderTest, CompletesRewritesTheConfigurationAndShowsTheEndScreen) {
  WriteData(25, "ab");
  dir_.write("t.cfg", dir_.read("t.cfg") + "lines after the last one are dropped\r\n");
  program_.press(keys::kEnter);
  ASSERT_TRUE(try_build_index_files(session_, catalogue_, 1));

  EXPECT_EQ(program_.text(12, 31, 19), "Indexing Completed!");
  EXPECT_EQ(program_.text(13, 33, 13), "Press any key");
  EXPECT_EQ(program_.row(24), std::string(80, ' ')) << "rows 3-25 cleared";
  EXPECT_EQ(program_.screen().cursor().row, 20);
  EXPECT_EQ(program_.screen().cursor().column, 1);
  FixtureDatabase products = NarrowDatabase("PROD");
  EXPECT_EQ(dir_.read("t.cfg"), ConfigurationText({products}));
  EXPECT_EQ(ReadDerived().records.size(), 25u * 80);
}

// A data file made on DOS ends with Ctrl-Z; the mark is the end of the text, not a record.
TEST_F(IndexBuilderTest, ADosEndOfFileMarkMakesNoRecord) {
  dir_.write("PROD.TXT", "abcdefghi\r\n\x1a");
  program_.press(keys::kEnter);
  ASSERT_TRUE(try_build_index_files(session_, catalogue_, 1));
  EXPECT_EQ(ReadDerived().records.size(), 80u);
  EXPECT_EQ(ReadDerived().secondary_index, "EFG");
}

TEST_F(IndexBuilderTest, ReindexingTwiceGivesIdenticalFiles) {
  WriteData(300, "Key");
  program_.press(keys::kEnter).press(keys::kEnter);
  ASSERT_TRUE(try_build_index_files(session_, catalogue_, 1));
  Derived first = ReadDerived();
  ASSERT_TRUE(try_build_index_files(session_, catalogue_, 1));
  EXPECT_EQ(ReadDerived(), first);
  EXPECT_EQ(first.primary_index.size(), 13u * 6) << "runs KEY0 .. KEY9, then KEY1, KEY2, KEY3";
}

TEST_F(IndexBuilderTest, QuitInTheMiddleLeavesTheOldFilesWhole) {
  Derived old = BuildOldFiles();
  std::string config = dir_.read("t.cfg");
  // About 1.1 MB: the counter is shown, and F1 looked for, before each of its 17 pieces.
  WriteData(20000, "new" + std::string(50, '-'));
  program_.display().press_after_steps(keys::kF1, 40);

  EXPECT_THROW(try_build_index_files(session_, catalogue_, 1), QuitKeyPressed);
  EXPECT_EQ(program_.text(20, 25, 15), "Indexing Item :");
  int counter = std::stoi(program_.text(20, 41, 6));
  EXPECT_GT(counter, 1) << "quit during the line loop";
  EXPECT_LT(counter, 20000);
  EXPECT_EQ(program_.attribute(20, 42), MakeAttribute(14, 4));
  EXPECT_EQ(program_.text(24, 30, 13), "Indexing PROD");
  EXPECT_EQ(program_.attribute(24, 39), MakeAttribute(14, 4));

  EXPECT_EQ(ReadDerived(), old);
  EXPECT_EQ(dir_.read("t.cfg"), config);
  EXPECT_EQ(FilesIn(dir_),
            (std::vector<std::string>{"PROD.TXT", "PROD.dat", "PROD.idx", "PROD.inx", "t.cfg"}));
}

TEST_F(IndexBuilderTest, FailedWriteEndsThroughTheErrorHandlerAndLeavesTheOldFilesWhole) {
  Derived old = BuildOldFiles();
  std::string config = dir_.read("t.cfg");
  WriteData(1000, "new");
  {
    FileSizeLimit limit(16 * 1024);
    try {
      try_build_index_files(session_, catalogue_, 1);
      ADD_FAILURE() << "the build went on past a failed write";
    } catch (const ProgramEnd& end) {
      EXPECT_NE(end.status(), 0);
      EXPECT_TRUE(end.keep_screen());
    }
  }
  int cause_row = program_.screen().cursor().row;
  std::string row = program_.row(cause_row - 1);
  EXPECT_NE(row.find(" 34 "), std::string::npos) << "location of the write: " << row;
  std::string cause = program_.row(cause_row);
  EXPECT_NE(cause.find("File too large; the old files were kept"), std::string::npos) << cause;
  EXPECT_EQ(ReadDerived(), old);
  EXPECT_EQ(dir_.read("t.cfg"), config);
  EXPECT_EQ(FilesIn(dir_),
            (std::vector<std::string>{"PROD.TXT", "PROD.dat", "PROD.idx", "PROD.inx", "t.cfg"}));
}

TEST_F(IndexBuilderTest, MissingDataFileIsNamedAndChangesNothing) {
  Derived old = BuildOldFiles();
  std::filesystem::remove(dir_.path() / "PROD.TXT");
  std::string config = dir_.read("t.cfg");
  program_.press(Key::Char('x'));

  EXPECT_FALSE(try_build_index_files(session_, catalogue_, 1));
  EXPECT_NE(program_.row(11).find("The data file PROD.TXT does not exist."), std::string::npos);
  EXPECT_EQ(program_.text(15, 33, 13), "Press any key");
  EXPECT_EQ(program_.display().keys_left(), 0u) << "waited for the key";
  EXPECT_EQ(ReadDerived(), old);
  EXPECT_EQ(dir_.read("t.cfg"), config);
  EXPECT_EQ(FilesIn(dir_), (std::vector<std::string>{"PROD.dat", "PROD.idx", "PROD.inx", "t.cfg"}));
}

// A refusal too long for one row breaks between words, each row centred, and the rows below
// it move down by as many rows. The data file's directory does not exist either: that is still
// "does not exist", not a failure to make the set's lock file there.
TEST_F(IndexBuilderTest, LongRefusalIsCentredInWholeWords) {
  FixtureDatabase far_away =
      NarrowDatabase("CATALOGUES/SPRING/PRODUCTS OF THE WHOLE YEAR/PRICE LIST");
  dir_.write("t.cfg", ConfigurationText({far_away}));
  ASSERT_TRUE(read_configuration("t.cfg", catalogue_).ok());
  program_.press(Key::Char('x'));

  EXPECT_FALSE(try_build_index_files(session_, catalogue_, 1));
  // "The data file " + the name + ".TXT does not exist." is 87 characters: two rows, broken
  // after the last word that fits, each centred as a one-row reason is.
  auto centred = [](const std::string& text) {
    std::string row((80 - text.size()) / 2, ' ');
    row += text;
    row.resize(80, ' ');
    return row;
  };
  EXPECT_EQ(
      program_.row(11),
      centred("The data file CATALOGUES/SPRING/PRODUCTS OF THE WHOLE YEAR/PRICE LIST.TXT does"));
  EXPECT_EQ(program_.row(12), centred("not exist."));
  EXPECT_EQ(program_.row(14),
            centred("The index files and the configuration file were left as they were."));
  EXPECT_EQ(program_.text(16, 33, 13), "Press any key");
  EXPECT_EQ(program_.attribute(12, 36), 0x4e) << "the reason's rows in yellow on red";
  EXPECT_EQ(program_.row(13), std::string(80, ' '));
}

TEST_F(IndexBuilderTest, TakesTheLastLineNumberThatFits) {
  std::string data;
  for (int i = 1; i < kMaxDataLines; ++i) {
    data += "A\r\n";
  }
  dir_.write("PROD.TXT", data + "B\r\n");
  program_.press(keys::kEnter);
  ASSERT_TRUE(try_build_index_files(session_, catalogue_, 1));
  EXPECT_EQ(dir_.read("PROD.idx"),
            "A   \x01\x00"s
            "B   \xFF\x7F"s);
  EXPECT_EQ(dir_.read("PROD.dat").size(), 80u * kMaxDataLines);
}

TEST_F(IndexBuilderTest, RefusesADataFileLongerThanTheLimit) {
  Derived old = BuildOldFiles();
  std::string config = dir_.read("t.cfg");
  WriteData(kMaxDataLines + 1, "new");
  program_.press(keys::kEnter);

  EXPECT_FALSE(try_build_index_files(session_, catalogue_, 1));
  EXPECT_NE(program_.row(11).find("more than 32767 lines"), std::string::npos) << program_.row(11);
  EXPECT_EQ(ReadDerived(), old);
  EXPECT_EQ(dir_.read("t.cfg"), config);
  EXPECT_EQ(FilesIn(dir_),
            (std::vector<std::string>{"PROD.TXT", "PROD.dat", "PROD.idx", "PROD.inx", "t.cfg"}));
}

using testing::RenameAction;
using testing::ScopedRenameStep;

const std::vector<std::string> kSetOnly = {"PROD.TXT", "PROD.dat", "PROD.idx", "PROD.inx", "t.cfg"};

TEST_F(IndexBuilderTest, RenameFailingAtTheSecondOrThirdFileKeepsTheOldSetAndSaysWhy) {
  Derived old = BuildOldFiles();
  std::string config = dir_.read("t.cfg");
  WriteData(100, "new");
  for (int failing : {2, 3}) {
    SCOPED_TRACE("rename " + std::to_string(failing) + " fails");
    ScopedRenameStep step({{failing, RenameAction::kFail}});
    EXPECT_THROW(try_build_index_files(session_, catalogue_, 1), ProgramEnd);
    EXPECT_EQ(ReadDerived(), old);
    EXPECT_EQ(dir_.read("t.cfg"), config);
    EXPECT_EQ(FilesIn(dir_), kSetOnly);
    // The numbers stay, and the cause in words stands on the next row.
    int row = program_.screen().cursor().row;
    while (row > 1 && program_.row(row).find("cannot replace") == std::string::npos) {
      --row;
    }
    std::string numbers = program_.row(row - 1);
    EXPECT_NE(numbers.find(" 70 "), std::string::npos) << numbers;
    EXPECT_NE(numbers.find(" 35 "), std::string::npos) << numbers;
    std::string cause = program_.row(row) + program_.row(row + 1);
    EXPECT_NE(cause.find(failing == 2 ? "cannot replace PROD.idx" : "cannot replace PROD.inx"),
              std::string::npos)
        << cause;
    EXPECT_NE(cause.find("the old files were kept"), std::string::npos) << cause;
  }
}

// A kept copy the disk will not let go once the new set is in place: the build is complete,
// and its end screen tells the operator below "Indexing Completed!" what stays and that the
// next run removes it.
TEST_F(IndexBuilderTest, AKeptCopyLeftBesideTheSetIsToldOnTheCompletionScreen) {
  BuildOldFiles();
  WriteData(100, "new");
  program_.press(keys::kEnter);
  {
    ScopedRenameStep removal({{2, RenameAction::kFail, EIO}}, testing::StepOf::kRemovals);
    ASSERT_TRUE(try_build_index_files(session_, catalogue_, 1));
  }
  EXPECT_EQ(program_.text(12, 31, 19), "Indexing Completed!");
  // The rows below in one line, as words: the note is wrapped and centred.
  std::string below;
  for (int row = 16; row <= 23; ++row) {
    for (char c : program_.row(row) + " ") {
      if (c != ' ' || (!below.empty() && below.back() != ' ')) {
        below += c;
      }
    }
  }
  EXPECT_NE(below.find("the new files are in place, but cannot remove .PROD.idx.tovmu-old."),
            std::string::npos)
      << program_.dump();
  EXPECT_NE(below.find("next run removes"), std::string::npos) << program_.dump();
  EXPECT_EQ(ReadDerived().records.size(), 100u * 80);
}

// The process killed between the first and the second rename, as by kill -9: the disk holds a
// new record file beside the old indexes until the next run's repair finishes the set.
TEST_F(IndexBuilderTest, KilledBetweenRenamesLeavesASetThatTheRepairFinishes) {
  Derived old = BuildOldFiles();
  WriteData(100, "new");
  const CatalogueEntry& entry = catalogue_.entry(1);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ScopedRenameStep step({{2, RenameAction::kKill}});
    write_derived_files(session_, entry);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_NE(dir_.read("PROD.dat"), old.records);
  EXPECT_EQ(dir_.read("PROD.idx"), old.primary_index) << "the mixed set the repair must mend";

  DerivedSetRepair repair = repair_derived_set("PROD");
  EXPECT_TRUE(repair.status.ok()) << repair.status.cause;
  EXPECT_TRUE(repair.repaired);
  EXPECT_NE(repair.report.find("PROD"), std::string::npos) << repair.report;
  Derived repaired = ReadDerived();
  EXPECT_EQ(FilesIn(dir_), kSetOnly);
  ASSERT_EQ(write_derived_files(session_, entry), BuildOutcome::kBuilt);
  EXPECT_EQ(repaired, ReadDerived()) << "the repaired set is the set the build makes";
  EXPECT_FALSE(repair_derived_set("PROD").repaired);
}

// Files found ignoring case in a directory found ignoring case: the repair finds the marker
// where the build put it, beside the files as they are named on disk.
TEST(IndexBuilderRepairTest, RepairFindsTheSetInADirectoryNamedInAnotherCase) {
  ScratchDirectory dir;
  std::filesystem::create_directory("Data");
  for (const char* name : {"Data/prod.dat", "Data/prod.idx", "Data/prod.inx"}) {
    dir.write(name, "old");
  }
  dir.write("Data/prod.txt", "abcdefg\r\n");
  HeadlessMachine program;
  Session session(program.machine());
  CatalogueEntry entry = testing::EntryWith({4, 3}, 1, 2, "DATA\\PROD");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ScopedRenameStep step({{2, RenameAction::kKill}});
    write_derived_files(session, entry);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(dir.read("Data/prod.idx"), "old");

  DerivedSetRepair repair = repair_derived_set("DATA\\PROD");
  EXPECT_TRUE(repair.status.ok()) << repair.status.cause;
  EXPECT_TRUE(repair.repaired);
  EXPECT_EQ(dir.read("Data/prod.idx"), "ABCD\x01\x00"s);
  EXPECT_EQ(dir.read("Data/prod.inx"), "EFG");
  std::set<std::string> names = testing::NamesIn(dir.path() / "Data");
  std::erase_if(names, [](const std::string& name) { return name.ends_with(".tovmu-lock"); });
  EXPECT_EQ(names, (std::set<std::string>{"prod.dat", "prod.idx", "prod.inx", "prod.txt"}));
}

// The index builder finds the marker of a stopped run before it writes, and starts from the
// mended set.
TEST_F(IndexBuilderTest, BuildRepairsAStoppedSetBeforeWriting) {
  BuildOldFiles();
  WriteData(10, "mid");
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ScopedRenameStep step({{3, RenameAction::kKill}});
    write_derived_files(session_, catalogue_.entry(1));
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  WriteData(20, "new");
  ASSERT_EQ(write_derived_files(session_, catalogue_.entry(1)), BuildOutcome::kBuilt);
  EXPECT_EQ(ReadDerived().records.size(), 20u * 80);
  EXPECT_EQ(ReadDerived().secondary_index.size(), 20u * 3);
  EXPECT_EQ(FilesIn(dir_), kSetOnly);
}

// A link planted at a derived file's name: the index goes in its place, the file it pointed
// to keeps every byte.
TEST_F(IndexBuilderTest, PlantedLinkIsReplacedAndItsTargetKeptByteForByte) {
  std::filesystem::create_directory("elsewhere");
  const std::string victim = "root:x:0:0:root:/root:/bin/sh\n";
  dir_.write("elsewhere/passwd", victim);
  std::filesystem::create_symlink(dir_.path() / "elsewhere" / "passwd", "PROD.idx");
  WriteData(30, "new");
  program_.press(keys::kEnter);
  ASSERT_TRUE(try_build_index_files(session_, catalogue_, 1));
  EXPECT_EQ(program_.text(12, 31, 19), "Indexing Completed!");
  EXPECT_EQ(dir_.read("elsewhere/passwd"), victim);
  EXPECT_FALSE(std::filesystem::is_symlink("PROD.idx"));
  EXPECT_EQ(dir_.read("PROD.idx").substr(0, 4), "NEW0");
}

// A data file that is one endless line: refused with its name and line number, the old files
// kept; and F1 is noticed while such a line is read, not after it.
TEST_F(IndexBuilderTest, EndlessLineIsRefusedAndF1IsNoticedWhileItIsRead) {
  Derived old = BuildOldFiles();
  dir_.write("PROD.TXT", "abc\r\n" + std::string(kMaxLineBytes + 1, 'x'));
  EXPECT_THROW(try_build_index_files(session_, catalogue_, 1), ProgramEnd);
  std::string screen;  // rows joined as words run on, so a cause that wraps reads whole
  for (int row = 1; row <= 25; ++row) {
    std::string text = program_.row(row);
    screen += text.substr(0, text.find_last_not_of(' ') + 1) + " ";
  }
  EXPECT_NE(screen.find("PROD.TXT, line 2: longer than 1048576 bytes"), std::string::npos)
      << program_.dump();
  EXPECT_NE(screen.find("the old files were kept"), std::string::npos) << program_.dump();
  EXPECT_EQ(ReadDerived(), old);
  EXPECT_EQ(FilesIn(dir_), kSetOnly);

  // Sixteen pieces make the line; the few steps before it leave F1 to arrive inside it.
  dir_.write("PROD.TXT", std::string(kMaxLineBytes, 'x'));
  program_.display().press_after_steps(keys::kF1, 10);
  EXPECT_THROW(write_derived_files(session_, catalogue_.entry(1)), QuitKeyPressed);
  EXPECT_EQ(program_.text(20, 25, 18), "Indexing Item : 0 ") << "quit before the line was done";
  EXPECT_EQ(ReadDerived(), old);
}

// /dev/zero planted as the data file, directly or through a link: refused, nothing changed.
TEST_F(IndexBuilderTest, DeviceAsDataFileIsRefused) {
  Derived old = BuildOldFiles();
  std::filesystem::remove("PROD.TXT");
  std::filesystem::create_symlink("/dev/zero", "PROD.TXT");
  EXPECT_THROW(try_build_index_files(session_, catalogue_, 1), ProgramEnd);
  EXPECT_NE(program_.dump().find("not a regular file"), std::string::npos) << program_.dump();
  EXPECT_EQ(ReadDerived(), old);
}

// Two databases whose names give one base name share the three files; reindexing one tells
// the operator that the other's files were replaced too.
TEST(IndexBuilderSharedTest, ReindexingSharedFilesWarnsOnTheCompletionScreen) {
  ScratchDirectory dir;
  std::vector<FixtureDatabase> databases = testing::DatabasesNamed({"PROD.V2", "prod"});
  for (FixtureDatabase& d : databases) {
    d.widths = {4, 3, 2};
  }
  dir.write("t.cfg", ConfigurationText(databases));
  dir.write("PROD.V2.TXT", "abcdefg\r\n");
  HeadlessMachine program;
  Session session(program.machine());
  session.config_path = "t.cfg";
  Catalogue catalogue;
  ASSERT_TRUE(read_configuration("t.cfg", catalogue).ok());
  program.press(keys::kEnter);
  ASSERT_TRUE(try_build_index_files(session, catalogue, 1));
  EXPECT_EQ(program.text(12, 31, 19), "Indexing Completed!");
  EXPECT_NE(program.row(16).find("Warning: database 2 (prod) uses the same index files"),
            std::string::npos)
      << program.row(16);
  EXPECT_EQ(program.attribute(16, 40), MakeAttribute(14, 4));

  // An unshared database gets the completion screen as it always was.
  dir.write("t.cfg", ConfigurationText(testing::DatabasesNamed({"PROD", "OTHER"})));
  ASSERT_TRUE(read_configuration("t.cfg", catalogue).ok());
  dir.write("PROD.TXT", "abcdefg\r\n");
  program.press(keys::kEnter);
  ASSERT_TRUE(try_build_index_files(session, catalogue, 1));
  EXPECT_EQ(program.row(16), std::string(80, ' '));
}

}  // namespace
}  // namespace tovmu
