// --check in-process: each verdict on derived files that are up to date, differing, missing or
// cut short, exactly worded, with nothing written; the exit statuses.
#include "app/batch_check.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "app/batch_reindex.h"
#include "app/batch_signals.h"
#include "doorfiles/set_times.h"
#include "harness/batch_fixture.h"

namespace tovmu {
namespace {

using testing::BatchDatabases;
using testing::BuildThroughMenu;
using testing::FilesIn;
using testing::FixtureDatabase;
using testing::ProgramOutcome;
using testing::RunBatchMode;
using testing::ScratchDirectory;
using testing::WriteBatchFiles;

// The relative name t.cfg is looked up in the process's current directory, so the check takes no
// directory and works on the one that is current.
ProgramOutcome Check() {
  return RunBatchMode([](const BatchStreams& streams) { return RunCheck("t.cfg", streams); });
}

// Every file's name, bytes and modification time: what a check must leave as it found it.
std::string Snapshot(const ScratchDirectory& dir) {
  // The text is only ever compared with a second snapshot of the same directory, so a file added,
  // removed, rewritten or touched makes the two differ.
  std::string snapshot;
  for (const std::string& name : FilesIn(dir)) {
    // Zeroed first, so a failed stat gives a fixed time and not stray memory that would differ
    // between two snapshots.
    struct stat info {};
    ::stat((dir.path() / name).c_str(), &info);
    // The nanoseconds matter: a file rewritten with the same bytes within the same second would
    // otherwise go unnoticed.
    snapshot += name + " " + std::to_string(info.st_mtim.tv_sec) + "." +
                std::to_string(info.st_mtim.tv_nsec) + " " + dir.read(name) + "\n";
  }
  return snapshot;
}

// The order here, PROD, Tools, PAINT.V2, is the order in which the expected reports below name the
// databases.
const std::vector<FixtureDatabase> kDatabases = BatchDatabases();

// 2,000 lines a database, built through menu choice 1: the record file's 160,000 bytes are
// compared in several pieces.
void BuildAll(const ScratchDirectory& dir) {
  WriteBatchFiles(dir, kDatabases, 2000);
  // The menu counts databases from 1, so 1 to 3 covers the three of kDatabases.
  for (int i = 1; i <= 3; ++i) {
    BuildThroughMenu(dir, kDatabases, i);
  }
}

// Callers pass a size below the present one; a larger one would lengthen the file with zero bytes.
void Truncate(const ScratchDirectory& dir, const std::string& name, std::uintmax_t size) {
  std::filesystem::resize_file(dir.path() / name, size);
}

// Flipping the lowest bit gives a byte that surely differs while the length stays the same, so
// only a comparison of contents can find it. The offset must lie inside the file.
void Change(const ScratchDirectory& dir, const std::string& name, std::size_t offset) {
  std::string bytes = dir.read(name);
  bytes[offset] = static_cast<char>(bytes[offset] ^ 1);
  dir.write(name, bytes);
}

// Removing a file that is not there is no error here; a misspelt name would show up only as a
// wrong verdict.
void Remove(const ScratchDirectory& dir, const std::string& name) {
  std::filesystem::remove(dir.path() / name);
}

// Gives the set of `base` a fixed build time and its data file one 5 seconds later; the words
// the check says of that.
std::string StampDataFileAfterSet(const ScratchDirectory& dir, const std::string& base) {
  const std::timespec built{1780000000, 0};
  const std::timespec changed{built.tv_sec + 5, 0};
  for (const char* ending : {".dat", ".idx", ".inx"}) {
    testing::SetModified(dir, base + ending, built);
  }
  testing::SetModified(dir, base + ".TXT", changed);
  return "stale: " + base + ".TXT changed after the set was built (data file " +
         LocalTimeText(changed) + ", set " + LocalTimeText(built) + ")";
}

class BatchCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildAll(dir_); }

  ScratchDirectory dir_;
  // A copy of the shared list, for the tests that write new data over the built files.
  std::vector<FixtureDatabase> databases_ = kDatabases;
};

TEST_F(BatchCheckTest, FilesOfMenuChoiceOneAreUpToDateAndNothingIsWritten) {
  // Taken after the build and before the check, so it covers the check alone.
  std::string before = Snapshot(dir_);
  ProgramOutcome outcome = Check();
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "PROD: up to date\nTools: up to date\nPAINT.V2: up to date\n");
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(Snapshot(dir_), before);
}

TEST_F(BatchCheckTest, EachWayAFileCanBeWrongIsNamed) {
  // PROD's records: 80 bytes a line; its primary index 6 bytes a record, its secondary 3.
  struct Case {
    const char* what;
    std::function<void(const ScratchDirectory&)> spoil;
    std::string verdict;  // of PROD, the first database
    // The data file changed after the build: its time is set 5 seconds after the set's, and the
    // verdict ends with the staleness.
    bool data_changed = false;
  };
  using Dir = const ScratchDirectory&;
  const std::string idx_size = std::to_string(std::filesystem::file_size(dir_.path() / "PROD.idx"));
  const std::string idx_longer = std::to_string(std::stoul(idx_size) + 1);
  const std::string idx_with_one_more = std::to_string(std::stoul(idx_size) + 6);  // "MORE"
  const Case kCases[] = {
      {"a byte of the last record changed", [](Dir d) { Change(d, "PROD.dat", 2000 * 80 - 1); },
       "differs: PROD.dat (from record 2000)"},
      {"a key in the middle changed", [](Dir d) { Change(d, "PROD.inx", 3 * 1000); },
       "differs: PROD.inx (from record 1001)"},
      {"record file cut short", [](Dir d) { Truncate(d, "PROD.dat", 80 * 1500 + 7); },
       "differs: PROD.dat (120007 bytes, 160000 expected)"},
      {"secondary index emptied", [](Dir d) { Truncate(d, "PROD.inx", 0); },
       "differs: PROD.inx (0 bytes, 6000 expected)"},
      {"primary index one byte too long",
       [](Dir d) { d.write("PROD.idx", d.read("PROD.idx") + "x"); },
       "differs: PROD.idx (" + idx_longer + " bytes, " + idx_size + " expected)"},
      {"two files missing",
       [](Dir d) {
         Remove(d, "PROD.dat");
         Remove(d, "PROD.inx");
       },
       "missing: PROD.dat, PROD.inx"},
      {"one missing, one stale",
       [](Dir d) {
         Remove(d, "PROD.idx");
         Truncate(d, "PROD.inx", 5999);
       },
       "missing: PROD.idx; differs: PROD.inx (5999 bytes, 6000 expected)"},
      {"data file edited since",
       [](Dir d) {
         std::string data = d.read("PROD.TXT");
         data[0] = 'Z';  // the first line's first key and its record
         d.write("PROD.TXT", data);
       },
       "differs: PROD.dat (from record 1), PROD.idx (from record 1)", true},
      {"data file longer since",
       [](Dir d) { d.write("PROD.TXT", d.read("PROD.TXT") + "more\r\n"); },
       "differs: PROD.dat (160000 bytes, 160080 expected), PROD.idx (" + idx_size + " bytes, " +
           idx_with_one_more + " expected), PROD.inx (6000 bytes, 6003 expected)",
       true},
      {"data file gone", [](Dir d) { Remove(d, "PROD.TXT"); },
       "the data file PROD.TXT does not exist"},
      {"data file over the line limit",
       [](Dir d) { d.write("PROD.TXT", testing::BatchDataText(32768, 0)); },
       "PROD.TXT has more than 32767 lines, the most an index can hold", true},
      {"a directory in place of the record file",
       [](Dir d) {
         Remove(d, "PROD.dat");
         std::filesystem::create_directory(d.path() / "PROD.dat");
       },
       "unreadable: cannot read PROD.dat: not a regular file"},
  };
  for (const Case& c : kCases) {
    ScratchDirectory dir;  // each case on files of its own
    BuildAll(dir);
    c.spoil(dir);
    std::string verdict = c.verdict;
    if (c.data_changed) {
      verdict += "; " + StampDataFileAfterSet(dir, "PROD");
    }
    std::string before = Snapshot(dir);
    ProgramOutcome outcome = Check();
    EXPECT_EQ(outcome.status, 1) << c.what;
    EXPECT_EQ(outcome.out, "PROD: " + verdict + "\nTools: up to date\nPAINT.V2: up to date\n")
        << c.what;
    EXPECT_EQ(outcome.err, "") << c.what;
    EXPECT_EQ(Snapshot(dir), before) << c.what << ": nothing written";
  }
}

// The verdicts come out in catalogue order whether the databases are checked one at a time or
// side by side; the progress line, when asked for, is wiped before each verdict.
TEST_F(BatchCheckTest, OneWorkerOrManyGiveTheSameReportAndTheProgressLineIsWiped) {
  std::string size = std::to_string(std::filesystem::file_size(dir_.path() / "Tools.idx"));
  Truncate(dir_, "Tools.idx", 1);
  for (int workers : {1, 2, 0}) {
    std::ostringstream out, err;
    EXPECT_EQ(RunCheck("t.cfg", BatchStreams{out, err, true}, {}, workers), 1) << workers;
    EXPECT_EQ(out.str(), "PROD: up to date\nTools: differs: Tools.idx (1 bytes, " + size +
                             " expected)\nPAINT.V2: up to date\n")
        << workers;
    std::string shown = err.str();
    EXPECT_EQ(shown.rfind("\rPROD: 0 lines", 0), 0u) << shown;
    EXPECT_EQ(shown.find('\n'), std::string::npos) << shown;
    EXPECT_EQ(shown.back(), '\r') << "wiped at the end";
  }
}

// A data file saved after the build, whatever it holds, is stale: within one second of the
// build too, told apart to the nanosecond; a rebuild makes it up to date again.
TEST_F(BatchCheckTest, ADataFileSavedAfterTheBuildIsStaleToTheNanosecond) {
  const std::timespec built{1780000000, 100};
  const std::timespec saved{1780000000, 200};
  for (const char* ending : {".dat", ".idx", ".inx"}) {
    testing::SetModified(dir_, std::string("Tools") + ending, built);
  }
  testing::SetModified(dir_, "Tools.TXT", saved);
  ProgramOutcome stale = Check();
  EXPECT_EQ(stale.status, 1);
  EXPECT_EQ(stale.out,
            "PROD: up to date\nTools: stale: Tools.TXT changed after the set was built "
            "(data file " +
                LocalTimeText(saved, true) + ", set " + LocalTimeText(built, true) +
                "), though its files still match it\nPAINT.V2: up to date\n");
  testing::SetModified(dir_, "Tools.TXT", built);
  EXPECT_EQ(Check().status, 0) << "saved at the very instant of the build: not newer";
  testing::SetModified(dir_, "Tools.TXT", saved);
  std::ostringstream out, err;
  ASSERT_EQ(RunReindex("t.cfg", {"Tools"}, BatchStreams{out, err, false}), 0);
  EXPECT_EQ(Check().out, "PROD: up to date\nTools: up to date\nPAINT.V2: up to date\n");
}

TEST_F(BatchCheckTest, AnEndingSignalStopsTheCheck) {
  std::ostringstream out, err;
  int status = -1;
  {
    // Must exist before the signal is raised, or SIGINT's default action would end the whole test
    // program.
    BatchSignals signals;
    ::raise(SIGINT);
    status = RunCheck("t.cfg", BatchStreams{out, err, false});
  }
  EXPECT_EQ(status, 128 + SIGINT);
  // The signal is already pending when the check starts, so not even the first verdict comes out.
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "tovmu: ended by signal SIGINT\n");
}

TEST_F(BatchCheckTest, AReindexMakesAStaleDatabaseUpToDateAgain) {
  // All three data files change, to 1200 lines, while the derived files still hold 2000.
  WriteBatchFiles(dir_, databases_, 1200, 4);
  ProgramOutcome stale = Check();
  EXPECT_EQ(stale.status, 1);
  std::ostringstream out, err;
  ASSERT_EQ(RunReindex("t.cfg", {"tools"}, BatchStreams{out, err, false}), 0);
  ProgramOutcome after = Check();
  // Still 1, since only Tools was rebuilt and the other two stay stale.
  EXPECT_EQ(after.status, 1);
  // Tools is second in the report, so a line end comes before it; including it ties the match to a
  // whole line.
  EXPECT_NE(after.out.find("\nTools: up to date\n"), std::string::npos) << after.out;
  EXPECT_EQ(after.out.find("PROD: up to date"), std::string::npos) << after.out;
}

TEST(BatchCheckEdgeTest, EmptyDataFileGivesThreeEmptyFilesAndNoDatabasesIsAllUpToDate) {
  ScratchDirectory dir;
  std::vector<FixtureDatabase> databases = BatchDatabases();
  databases.resize(1);
  dir.write("t.cfg", testing::ConfigurationText(databases));
  dir.write("PROD.TXT", "");
  for (const char* name : {"PROD.dat", "PROD.idx", "PROD.inx"}) {
    dir.write(name, "");
  }
  EXPECT_EQ(Check().out, "PROD: up to date\n");
  dir.write("PROD.idx", "A");
  EXPECT_EQ(Check().out, "PROD: differs: PROD.idx (1 bytes, 0 expected)\n");

  dir.write("t.cfg", testing::ConfigurationText({}));
  ProgramOutcome none = Check();
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
}

TEST(BatchCheckEdgeTest, UnusableOrMissingConfigurationIsStatusTwoAndNotCreated) {
  ScratchDirectory dir;
  ProgramOutcome missing = Check();
  // Status 2 sets an unusable configuration apart from 1, a database that is not up to date.
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("t.cfg"), std::string::npos) << missing.err;
  EXPECT_FALSE(dir.exists("t.cfg"));

  // The third line holds the database count; the message quotes it without the blanks around it.
  dir.write("t.cfg", "a\r\nb\r\n x \r\n");
  ProgramOutcome bad = Check();
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err, "tovmu: t.cfg, line 3: database count \"x\" is not a whole number\n");
}

}  // namespace
}  // namespace tovmu
