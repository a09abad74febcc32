// --export and --import in-process on the batch fixture's databases: the import's data file
// in the save form and its set as --reindex builds it; every refusal with the data file and
// the derived files as they were and no file left over, a lock held by another process (an
// interactive edit of the database, another copy on the configuration) included; the dry run;
// the export to standard output and to a file, never over a file of the database.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/batch_export.h"
#include "app/batch_import.h"
#include "app/batch_reindex.h"
#include "app/command_line.h"
#include "files/configuration_lock.h"
#include "files/edit_lock.h"
#include "harness/batch_fixture.h"
#include "harness/holding_child.h"

namespace tovmu {
namespace {

using testing::BatchDatabases;
using testing::BuildThroughMenu;
using testing::DerivedBytes;
using testing::FilesIn;
using testing::FixtureDatabase;
using testing::ProgramOutcome;
using testing::ReadDerived;
using testing::RunBatchMode;
using testing::ScratchDirectory;
using testing::WriteBatchFiles;

// Runs the words through the real parser, so these tests also cover how the options are read. A
// wrong mode is an EXPECT, which lets a function with a return value go on; the parser's own
// complaint is printed with it.
CsvCommand Command(const std::vector<std::string>& words) {
  CommandLine line = ParseCommandLine(words);
  EXPECT_TRUE(line.mode == RunMode::kImport || line.mode == RunMode::kExport) << line.problem;
  return line.csv;
}

// A negative input names in.csv on the command line; a descriptor puts "-" there instead and is
// handed to RunImport to read from. The options follow the three positional words.
ProgramOutcome Import(const std::vector<std::string>& options, int input = -1) {
  std::vector<std::string> words = {"--import", "t.cfg", "PROD", input < 0 ? "in.csv" : "-"};
  words.insert(words.end(), options.begin(), options.end());
  const CsvCommand command = Command(words);
  return RunBatchMode([&](const BatchStreams& io) { return RunImport(command, io, input); });
}

ProgramOutcome Export(const std::vector<std::string>& words) {
  const CsvCommand command = Command(words);
  return RunBatchMode([&](const BatchStreams& io) { return RunExport(command, io); });
}

// 79 is 4 + 3 + 2 for the fields plus the 70 columns past them, so a saved line is 81 bytes with
// its line end. A text longer than 79 would be cut without notice.
std::string SavedLine(std::string text) {
  text.resize(79, ' ');
  return text + "\r\n";
}

// PROD: fields 4, 3 and 2 wide, keyed on the first two, 70 columns past them; its heading cut
// at the fields names them "Man", "ufa" and "ct", and the column past them "urer       Item".
class BatchCsvTest : public ::testing::Test {
 protected:
  // The order matters: the derived files must exist before they are read as the reference, and
  // in.csv must exist before the listing is taken, so that a test filling it later does not alter
  // the list of names.
  void SetUp() override {
    WriteBatchFiles(dir_, databases_, 30);
    BuildThroughMenu(dir_, databases_, 1);
    data_ = dir_.read("PROD.TXT");
    derived_ = ReadDerived(dir_, databases_[0]);
    dir_.write("in.csv", "");
    files_ = FilesIn(dir_);
  }

  // The listing compares names only, which is what shows up a leftover file; the data file and the
  // derived files are compared by content. The label tells which case failed.
  void ExpectNothingChanged(const std::string& label) {
    EXPECT_EQ(dir_.read("PROD.TXT"), data_) << label;
    EXPECT_EQ(ReadDerived(dir_, databases_[0]), derived_) << label;
    EXPECT_EQ(FilesIn(dir_), files_) << label;
  }

  ScratchDirectory dir_;
  // Element 0 is PROD, the same database as menu choice 1 in SetUp.
  std::vector<FixtureDatabase> databases_ = BatchDatabases();
  std::string data_;
  DerivedBytes derived_;
  std::vector<std::string> files_;
};

TEST_F(BatchCsvTest, ImportWritesTheSaveFormAndBuildsTheSetAsReindexDoes) {
  // The input mixes a UTF-8 byte order mark, both kinds of line end, and quotes with and without a
  // comma inside. A hex escape takes every hex digit after it, so \xBF ends here only because z is
  // not one; a first value starting with a to f would need the literal split.
  dir_.write("in.csv", "\xEF\xBB\xBFzeta,one,1,later\r\nAlfa,two,\"2\"\nalfa,\"a,b\",3\r\n");
  ProgramOutcome run = Import({"--sort"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "PROD: 3 lines imported from in.csv (sorted), 3 lines indexed\n");
  EXPECT_EQ(run.err, "");
  // Comparing both key fields without regard to case would put "alfa" with "a,b" ahead of "Alfa"
  // with "two", so this order tells the two sorts apart. In the last line "1" is padded to its two
  // columns and "later" starts at the tenth.
  EXPECT_EQ(dir_.read("PROD.TXT"),
            SavedLine("Alfatwo2") + SavedLine("alfaa,b3") + SavedLine("zetaone1 later"));
  // Taken before the reindex below, which replaces these same files.
  const DerivedBytes imported = ReadDerived(dir_, databases_[0]);
  EXPECT_EQ(imported.records.size(), 3u * 80);
  ProgramOutcome reindex =
      RunBatchMode([](const BatchStreams& io) { return RunReindex("t.cfg", {"PROD"}, io); });
  EXPECT_EQ(reindex.status, 0);
  EXPECT_EQ(ReadDerived(dir_, databases_[0]), imported) << "the set is --reindex's";
  EXPECT_EQ(FilesIn(dir_), files_) << "no temporary or note left";
}

// Each input holds exactly one problem, because the closing line shared by all the cases says "1
// problem". Rows count from 1. With commas expected, "abcd;efg;12" is a single cell of 4 + 1 + 3 +
// 1 + 2 = 11 characters.
TEST_F(BatchCsvTest, RefusedCsvChangesNothing) {
  const struct {
    const char* name;
    std::string csv;
    std::vector<std::string> options;
    std::string refusal;
  } kCases[] = {
      {"a value one column too long",
       "ab,cde,1\r\nabcde,x,1\r\n",
       {},
       "tovmu: PROD: row 2, column A (Man): 5 characters, the field holds 4\n"},
      {"an unmappable character",
       "ab,c€,1\r\n",
       {},
       "tovmu: PROD: row 1, column B (ufa): U+20AC has no form in code page 437\n"},
      {"a row the door would skip",
       "ab,c,1\r\n,,,\r\n",
       {},
       "tovmu: PROD: row 2: its first ten columns would be blank, and the door skips such a "
       "line\n"},
      {"too many cells",
       "ab,c,1,past,more\r\n",
       {},
       "tovmu: PROD: row 1, column E: a value past the column after the fields, which the data "
       "line has no room for\n"},
      {"a quoted line end",
       "\"a\nb\",c,1\r\n",
       {},
       "tovmu: PROD: row 1, column A (Man): holds a line end\n"},
      {"semicolons read with commas",
       "abcd;efg;12\r\n",
       {},
       "tovmu: PROD: row 1, column A (Man): 11 characters, the field holds 4\n"},
      {"a value too long for --delimiter=;",
       "abcd;efgh;12\r\n",
       {"--delimiter=;"},
       "tovmu: PROD: row 1, column B (ufa): 4 characters, the field holds 3\n"},
  };
  // The cases share one directory, which works because each pass checks that the refusal left
  // everything as SetUp made it.
  for (const auto& c : kCases) {
    dir_.write("in.csv", c.csv);
    ProgramOutcome run = Import(c.options);
    EXPECT_EQ(run.status, 1) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_EQ(run.err, c.refusal +
                           "tovmu: PROD: in.csv was not imported (1 problem); nothing "
                           "was changed\n")
        << c.name;
    ExpectNothingChanged(c.name);
  }
}

TEST_F(BatchCsvTest, ImportIsRefusedWhileAnotherCopyEditsTheDatabase) {
  dir_.write("in.csv", "ab,c,1\r\n");
  {
    // The interactive program holds the data file's edit lock for as long as its editor runs
    // (here one started on another configuration that lists the same database).
    testing::HoldingChild editing([](const testing::HoldingChild::Hold& hold) {
      EditLock lock;
      hold(lock.try_lock("PROD.TXT") == EditLock::Attempt::kTaken);
    });
    // The holder lives until the end of its block, so the import has to run inside it.
    ProgramOutcome run = Import({});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tovmu: PROD: PROD.TXT is being edited by another copy of tovmu (process " +
                           std::to_string(editing.pid()) + "); nothing was changed\n");
    ExpectNothingChanged("edit lock");
  }
  {
    testing::HoldingChild working([](const testing::HoldingChild::Hold& hold) {
      ConfigurationLock lock;
      hold(lock.try_lock("t.cfg") == ConfigurationLock::Attempt::kTaken);
    });
    ProgramOutcome run = Import({});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "tovmu: another copy of tovmu is working on t.cfg; nothing was changed\n");
    ExpectNothingChanged("configuration lock");
  }
  // The same in.csv now goes in, so the two refusals came from the locks and not from the input.
  EXPECT_EQ(Import({}).status, 0) << "free again once the holders have gone";
}

TEST_F(BatchCsvTest, DryRunSaysWhatItWouldDoAndChangesNothing) {
  // The names match the headings whatever their case, so the row is skipped, yet it still counts:
  // the value cut is reported in row 2. "abcdef" loses two characters to fit four columns, which
  // without --cut would be a refusal.
  dir_.write("in.csv", "man,UFA,ct\r\nabcdef,c,1\r\n");
  ProgramOutcome run = Import({"--dry-run", "--cut"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "PROD: 1 line from in.csv would replace PROD.TXT (the first row of names skipped, 1 "
            "value cut); nothing was changed\n");
  EXPECT_EQ(run.err, "tovmu: PROD: row 2, column A (Man): 6 characters, the field holds 4: cut\n");
  ExpectNothingChanged("dry run");
}

TEST_F(BatchCsvTest, ImportReadsStandardInput) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const std::string csv = "qq,r,9\r\n";
  // The few bytes fit in the pipe's buffer, so writing them before anyone reads cannot block. The
  // write end is closed before the import, which would otherwise wait for an end of input that
  // never comes.
  ASSERT_EQ(::write(pipe_ends[1], csv.data(), csv.size()), static_cast<ssize_t>(csv.size()));
  ::close(pipe_ends[1]);
  ProgramOutcome run = Import({}, pipe_ends[0]);
  ::close(pipe_ends[0]);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "PROD: 1 line imported from standard input, 1 line indexed\n");
  EXPECT_EQ(dir_.read("PROD.TXT"), SavedLine("qq  r  9"));
}

TEST_F(BatchCsvTest, ExportGoesToStandardOutputOrAFileNeverOverTheDatabase) {
  // Cut at 4, 3 and 2 columns, the first line gives "Acme", ",xy", "9" and "more"; the second ends
  // inside the first field, so its other cells are empty. The derived files still hold SetUp's
  // lines, so the output has to come from the data file.
  dir_.write("PROD.TXT", "Acme,xy9 more\r\nB\tx\r\n");
  ProgramOutcome run = Export({"--export", "t.cfg", "prod"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Man,ufa,ct,urer       Item\r\n"
            "Acme,\",xy\",9,more\r\nB\tx,,,\r\n");
  // The tab is exported as it stands and only reported, so the status stays 0.
  EXPECT_EQ(run.err,
            "tovmu: PROD: line 2, column A (Man): control code 9, which an import "
            "refuses\n");

  // Here the database is chosen by its number in the catalogue, and the report can go to standard
  // output because the rows go to a file.
  ProgramOutcome to_file = Export({"--export", "--no-header", "t.cfg", "1", "out.csv"});
  EXPECT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_EQ(to_file.out, "PROD: 2 lines exported to out.csv\n");
  EXPECT_EQ(dir_.read("out.csv"), "Acme,\",xy\",9,more\r\nB\tx,,,\r\n");

  // prod.dat is PROD.dat, found ignoring case as the door's names are.
  for (const char* own : {"PROD.TXT", "prod.dat", "t.cfg"}) {
    // The std::string makes this a comparison of text, not of pointers. The contents are read
    // under the name on disk, while the refusal repeats the name as it was typed.
    const std::string on_disk = own == std::string("prod.dat") ? "PROD.dat" : own;
    const std::string before = dir_.read(on_disk);
    ProgramOutcome refused = Export({"--export", "t.cfg", "PROD", own});
    EXPECT_EQ(refused.status, 1) << own;
    EXPECT_EQ(refused.err, std::string("tovmu: PROD: ") + own +
                               " is a file of the database or the configuration file; nothing "
                               "was exported\n");
    EXPECT_EQ(dir_.read(on_disk), before) << own;
  }

  // One past the last of the three databases. A choice that matches none exits with 2, a failure
  // on a known database with 1.
  ProgramOutcome unknown = Export({"--export", "t.cfg", "4"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err,
            "tovmu: no database named \"4\" in t.cfg; its databases are 1 PROD, 2 "
            "Tools, 3 PAINT.V2; nothing was exported\n");
  // Kept for last, since the exports above need the data file.
  std::remove("PROD.TXT");
  ProgramOutcome missing = Export({"--export", "t.cfg", "PROD"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "tovmu: PROD: the data file PROD.TXT does not exist; nothing was "
            "exported\n");
}

}  // namespace
}  // namespace tovmu
