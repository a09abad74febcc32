// --reindex in-process: the files byte for byte as menu choice 1 makes them, the selection by
// name, and each failure reported while the other databases are still rebuilt and the failed
// one's old files stay whole.
#include "app/batch_reindex.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>

#include "app/batch_signals.h"
#include "doorfiles/derived_build.h"
#include "files/configuration_lock.h"
#include "files/rename_step.h"
#include "files/set_lock.h"
#include "harness/batch_fixture.h"
#include "harness/directory_listing.h"
#include "harness/file_size_limit.h"
#include "harness/holding_child.h"
#include "harness/product_entry.h"
#include "harness/scoped_rename_step.h"

namespace tovmu {
namespace {

using testing::FileSizeLimit;

using testing::BatchDatabases;
using testing::BuildThroughMenu;
using testing::DerivedBytes;
using testing::FilesIn;
using testing::FixtureDatabase;
using testing::ProgramOutcome;
using testing::ReadDerived;
using testing::RemoveDerived;
using testing::RunBatchMode;
using testing::ScratchDirectory;
using testing::WriteBatchFiles;

// An empty list of names selects every database. As t.cfg is a relative name, the run works in the
// current directory.
ProgramOutcome Reindex(const std::vector<std::string>& names, bool progress = false) {
  return RunBatchMode(
      [&](const BatchStreams& streams) { return RunReindex("t.cfg", names, streams); }, progress);
}

class BatchReindexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBatchFiles(dir_, databases_, 300);
    // Kept to prove later that a run leaves the configuration file's bytes alone.
    config_ = dir_.read("t.cfg");
  }

  // What menu choice 1 makes of each database, then those files taken away again.
  std::vector<DerivedBytes> MenuReference() {
    std::vector<DerivedBytes> reference;
    for (int i = 1; i <= static_cast<int>(databases_.size()); ++i) {
      // The menu takes a number from 1, while databases_ is indexed from 0, hence the i - 1 in the
      // message below.
      reference.push_back(BuildThroughMenu(dir_, databases_, i));
      // 300 x 80 = 24,000 bytes. Without this, an empty reference would match an equally empty
      // rebuild. It is EXPECT and not ASSERT because a function that returns a value cannot use
      // the latter.
      EXPECT_EQ(reference.back().records.size(), 300u * 80) << databases_[i - 1].name;
    }
    // With these gone, any derived file found afterwards can only come from the reindex under
    // test.
    for (const FixtureDatabase& database : databases_) {
      RemoveDerived(dir_, database);
    }
    EXPECT_EQ(dir_.read("t.cfg"), config_) << "the menu's rewrite gives the same bytes";
    return reference;
  }

  ScratchDirectory dir_;
  std::vector<FixtureDatabase> databases_ = BatchDatabases();
  std::string config_;
};

// Both lists are in byte order, capitals before small letters, which is why t.cfg comes last.
const std::vector<std::string> kDataAndConfig = {"PAINT.V2.TXT", "PROD.TXT", "Tools.TXT", "t.cfg"};
// The derived files of PAINT.V2 are named PAINT.*, without the part after the dot, while its data
// file keeps the full name.
const std::vector<std::string> kAllFiles = {
    "PAINT.V2.TXT", "PAINT.dat", "PAINT.idx", "PAINT.inx", "PROD.TXT",  "PROD.dat", "PROD.idx",
    "PROD.inx",     "Tools.TXT", "Tools.dat", "Tools.idx", "Tools.inx", "t.cfg"};

TEST_F(BatchReindexTest, AllDatabasesGetTheFilesOfMenuChoiceOne) {
  std::vector<DerivedBytes> reference = MenuReference();
  // Stops the test unless it starts with no derived files, since leftovers of the menu's build
  // would make the comparison below pass by themselves.
  ASSERT_EQ(FilesIn(dir_), kDataAndConfig);

  ProgramOutcome run = Reindex({});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out,
            "PROD: 300 lines indexed\nTools: 300 lines indexed\nPAINT.V2: 300 lines indexed\n");
  EXPECT_EQ(run.err, "");
  for (std::size_t i = 0; i < databases_.size(); ++i) {
    // Compares the bytes of the derived files with the menu's, not just their sizes.
    EXPECT_EQ(ReadDerived(dir_, databases_[i]), reference[i]) << databases_[i].name;
  }
  EXPECT_EQ(dir_.read("t.cfg"), config_) << "the configuration file is not rewritten";
  EXPECT_EQ(FilesIn(dir_), kAllFiles) << "no temporary file is left";
}

TEST_F(BatchReindexTest, NamedDatabasesOnlyMatchedIgnoringCaseInCatalogueOrder) {
  std::vector<DerivedBytes> reference = MenuReference();
  // The names are out of catalogue order and PROD is given twice in different case; the report
  // must still list each database once, in the order of the configuration.
  ProgramOutcome run = Reindex({"paint.v2", "PROD", "prod"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "PROD: 300 lines indexed\nPAINT.V2: 300 lines indexed\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadDerived(dir_, databases_[0]), reference[0]);
  EXPECT_EQ(ReadDerived(dir_, databases_[2]), reference[2]);
  EXPECT_FALSE(dir_.exists("Tools.dat")) << "a database not named is not built";
}

TEST_F(BatchReindexTest, UnknownNameIsRefusedBeforeAnythingIsBuilt) {
  ProgramOutcome run = Reindex({"PROD", "NOPE", "tool"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "tovmu: no database named \"NOPE\" in t.cfg\n"
            "tovmu: no database named \"tool\" in t.cfg\n"
            "tovmu: its databases are PROD, Tools, PAINT.V2; nothing was rebuilt\n");
  EXPECT_EQ(FilesIn(dir_), kDataAndConfig);
  EXPECT_FALSE(dir_.exists(".t.cfg.lock")) << "a refused run leaves no lock file";
}

// Another process (the interactive program, or a second reindex) holds the configuration lock:
// the run says so and touches nothing.
TEST_F(BatchReindexTest, ALockHeldByAnotherProcessRebuildsNothing) {
  // Two pipes keep the processes in step: through ready the child tells whether it has the lock,
  // and through finish the parent lets it go.
  int ready[2];
  int finish[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(finish), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit, so it never returns into the test framework and runs no
  // destructor of the objects copied by the fork, the scratch directory's included.
  if (child == 0) {
    ConfigurationLock lock;
    // A failed expectation in the child would not reach the parent's results, so the outcome
    // travels as one byte, which the parent asserts.
    char byte = lock.try_lock("t.cfg") == ConfigurationLock::Attempt::kTaken ? 'y' : 'n';
    (void)!::write(ready[1], &byte, 1);
    (void)!::read(finish[0], &byte, 1);
    ::_exit(0);
  }
  char byte = 0;
  // Blocks until the child has tried the lock; without this wait the run below could start before
  // the lock is held.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  // The child is still blocked on its read here, so the lock is held for the whole run. Only the
  // write that follows releases it, and the waitpid makes sure it has gone before the last
  // Reindex.
  ProgramOutcome run = Reindex({});
  (void)!::write(finish[1], "x", 1);
  ::waitpid(child, nullptr, 0);
  for (int fd : {ready[0], ready[1], finish[0], finish[1]}) {
    ::close(fd);
  }
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "tovmu: another copy of tovmu is working on t.cfg; nothing was rebuilt\n");
  EXPECT_EQ(FilesIn(dir_), kDataAndConfig);

  EXPECT_EQ(Reindex({"PROD"}).status, 0) << "free again once the holder has gone";
}

TEST_F(BatchReindexTest, MissingDataFileInTheMiddleLeavesItsFilesAndTheOthersAreRebuilt) {
  ASSERT_EQ(Reindex({}).status, 0);
  // Tools' files from the first run, of 300 lines, are what must survive the second.
  DerivedBytes old_tools = ReadDerived(dir_, databases_[1]);
  WriteBatchFiles(dir_, databases_, 200, 5);  // new data for all three
  // Tools is the middle one, so PAINT.V2 being rebuilt shows that the run went on past the
  // failure.
  std::filesystem::remove(dir_.path() / "Tools.TXT");

  ProgramOutcome run = Reindex({});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "PROD: 200 lines indexed\nPAINT.V2: 200 lines indexed\n");
  EXPECT_EQ(run.err,
            "tovmu: Tools: the data file Tools.TXT does not exist; Tools.dat, Tools.idx and "
            "Tools.inx were left as they were\n");
  EXPECT_EQ(ReadDerived(dir_, databases_[1]), old_tools);
  EXPECT_EQ(ReadDerived(dir_, databases_[0]).records.size(), 200u * 80);
  EXPECT_EQ(ReadDerived(dir_, databases_[2]).records.size(), 200u * 80);
}

TEST_F(BatchReindexTest, DataFileOverTheLineLimitIsRefusedAndTheNextIsRebuilt) {
  ASSERT_EQ(Reindex({}).status, 0);
  DerivedBytes old_prod = ReadDerived(dir_, databases_[0]);
  // 32768 lines is one more than the limit, the smallest count that is refused.
  dir_.write("PROD.TXT", testing::BatchDataText(32768, 0));

  // PROD comes first, so the failure happens before Tools has been dealt with.
  ProgramOutcome run = Reindex({"PROD", "Tools"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Tools: 300 lines indexed\n");
  EXPECT_EQ(run.err,
            "tovmu: PROD: PROD.TXT has more than 32767 lines, the most an index can hold; "
            "PROD.dat, PROD.idx and PROD.inx were left as they were\n");
  EXPECT_EQ(ReadDerived(dir_, databases_[0]), old_prod);
}

TEST_F(BatchReindexTest, FailedWriteKeepsThatDatabasesOldFilesAndGoesOn) {
  ASSERT_EQ(Reindex({}).status, 0);
  DerivedBytes old_prod = ReadDerived(dir_, databases_[0]);
  dir_.write("PROD.TXT", testing::BatchDataText(2000, 3));  // 160,000 bytes of records
  dir_.write("Tools.TXT", testing::BatchDataText(100, 3));  // 8,000
  // Declared outside the block so that the outcome outlives the size limit.
  ProgramOutcome run;
  {
    // 65,536 bytes lies between the two record files: PROD's 160,000 cannot be written, Tools'
    // 8,000 can. The limit ends with the block, before the files are read back.
    FileSizeLimit limit(64 * 1024);
    run = Reindex({"PROD", "Tools"});
  }
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "Tools: 100 lines indexed\n");
  // Only the start, the file name and the end of the message are checked; what stands between them
  // is left open.
  EXPECT_EQ(run.err.rfind("tovmu: PROD: cannot write ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("PROD.dat"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("were left as they were\n"), std::string::npos) << run.err;
  EXPECT_EQ(ReadDerived(dir_, databases_[0]), old_prod);
  EXPECT_EQ(ReadDerived(dir_, databases_[1]).records.size(), 100u * 80);
  EXPECT_EQ(FilesIn(dir_), kAllFiles) << "the failed build's temporary files are gone";
}

// A copy of an old file that the disk will not let go (its removal failing with EIO) once the
// new files are in place: the run says so and exits 1; while the removal still fails, every
// run says so, exits 1 and replaces nothing, so that copies never pile up; the first run that
// can removes it, says so, and rebuilds.
TEST_F(BatchReindexTest, AKeptCopyThatCannotBeRemovedIsToldAndRemovedByALaterRun) {
  ASSERT_EQ(Reindex({"PROD"}).status, 0);
  WriteBatchFiles(dir_, databases_, 200, 4);
  ProgramOutcome first;
  {
    testing::ScopedRenameStep removal({{1, testing::RenameAction::kFail, EIO}},
                                      testing::StepOf::kRemovals);
    first = Reindex({"PROD"});
  }
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(first.out, "PROD: 200 lines indexed\n");
  EXPECT_EQ(first.err.rfind("tovmu: PROD: the new files are in place, but cannot remove ", 0), 0u)
      << first.err;
  EXPECT_NE(first.err.find(".PROD.dat.tovmu-old."), std::string::npos) << first.err;
  EXPECT_NE(first.err.find("Input/output error"), std::string::npos) << first.err;
  EXPECT_TRUE(dir_.exists(".PROD.tovmu-set"));
  DerivedBytes built = ReadDerived(dir_, databases_[0]);
  EXPECT_EQ(built.records.size(), 200u * 80);

  WriteBatchFiles(dir_, databases_, 100, 6);
  ProgramOutcome still;
  {
    testing::ScopedRenameStep removal(
        {{1, testing::RenameAction::kFail, EIO}, {2, testing::RenameAction::kFail, EIO}},
        testing::StepOf::kRemovals);
    still = Reindex({"PROD"});
  }
  EXPECT_EQ(still.status, 1);
  EXPECT_EQ(still.out, "");
  EXPECT_NE(still.err.find("cannot be removed yet"), std::string::npos) << still.err;
  EXPECT_NE(still.err.find("PROD.dat, PROD.idx and PROD.inx were left as they were"),
            std::string::npos)
      << still.err;
  EXPECT_EQ(ReadDerived(dir_, databases_[0]), built);

  ProgramOutcome next = Reindex({"PROD"});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(next.out, "PROD: 100 lines indexed\n");
  EXPECT_NE(next.err.find("could not be removed then"), std::string::npos) << next.err;
  EXPECT_NE(next.err.find("they were removed now"), std::string::npos) << next.err;
  EXPECT_EQ(FilesIn(dir_), (std::vector<std::string>{"PAINT.V2.TXT", "PROD.TXT", "PROD.dat",
                                                     "PROD.idx", "PROD.inx", "Tools.TXT", "t.cfg"}))
      << "no copy and no marker left";
}

// In a sticky shared directory a neighbour made empty derived files first (umask 077): a run as
// root gives the new files to nobody but root, keeps their mode, and says so; the next run,
// on root's files, has nothing to say.
TEST_F(BatchReindexTest, DerivedFilesANeighbourMadeFirstBecomeRootsAndTheRunSaysSo) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "files of another user need root";
  }
  ASSERT_EQ(::chmod(dir_.path().c_str(), 01777), 0);
  for (const char* name : {"PROD.dat", "PROD.idx", "PROD.inx"}) {
    dir_.write(name, "");
    ASSERT_EQ(::chown(name, 65534, 65534), 0);
    ASSERT_EQ(::chmod(name, 0600), 0);
  }
  ProgramOutcome run = Reindex({"PROD"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "PROD: 300 lines indexed\n");
  for (const char* name : {"PROD.dat", "PROD.idx", "PROD.inx"}) {
    struct stat info {};
    ASSERT_EQ(::stat(name, &info), 0);
    EXPECT_EQ(info.st_uid, 0u) << name;
    EXPECT_EQ(info.st_gid, ::getegid()) << name;
    EXPECT_EQ(info.st_mode & 07777, 0600u) << name;
    EXPECT_NE(run.err.find(std::string("tovmu: PROD: ") + name + " belonged to "),
              std::string::npos)
        << run.err;
  }
  EXPECT_NE(run.err.find("is root's, mode 0600"), std::string::npos) << run.err;
  ProgramOutcome again = Reindex({"PROD"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "");
}

// A configuration the run cannot use ends it before anything is done, and leaves nothing
// behind: neither the file where there was none nor the configuration lock's file.
TEST(BatchReindexConfigurationTest, UnusableOrMissingConfigurationIsRefusedAndNotCreated) {
  struct Case {
    const char* what;
    std::optional<std::string> bytes;  // nothing: no file at all
    const char* report_part;
  };
  const std::string whole = testing::ConfigurationText(testing::DatabasesNamed({"PROD"}));
  const Case kCases[] = {
      {"missing", std::nullopt, "t.cfg"},
      {"empty", "", "t.cfg, line 1: the file ends before the first text line"},
      {"count past 10", "a\r\nb\r\n 11 \r\n", "t.cfg, line 3: database count 11 is outside"},
      {"cut short", whole.substr(0, whole.size() / 2), "t.cfg, line "},
      {"its last line missing", whole.substr(0, whole.rfind("\r\n", whole.size() - 3) + 2),
       "t.cfg, line "},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    if (c.bytes.has_value()) {
      dir.write("t.cfg", *c.bytes);
    }
    ProgramOutcome run = Reindex({});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.report_part), std::string::npos) << run.err;
    EXPECT_EQ(testing::NamesIn(dir.path()),
              c.bytes.has_value() ? std::set<std::string>{"t.cfg"} : std::set<std::string>{});
    if (c.bytes.has_value()) {
      EXPECT_EQ(dir.read("t.cfg"), *c.bytes);
    }
  }
  // A usable configuration that lists no database is a run that goes on (it repairs any set a
  // stopped run left): it holds the lock, whose file then stays.
  ScratchDirectory dir;
  dir.write("t.cfg", testing::ConfigurationText({}));
  ProgramOutcome run = Reindex({});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing::NamesIn(dir.path()), (std::set<std::string>{".t.cfg.lock", "t.cfg"}));
}

TEST_F(BatchReindexTest, ProgressOnlyWhenAsked) {
  ProgramOutcome quiet = Reindex({"PROD"}, false);
  EXPECT_EQ(quiet.err, "");
  ProgramOutcome shown = Reindex({"PROD"}, true);
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out, "PROD: 300 lines indexed\n");
  EXPECT_EQ(shown.err.rfind("\rPROD: 0 lines", 0), 0u) << shown.err;
  EXPECT_EQ(shown.err.find('\n'), std::string::npos) << "one line, rewritten in place";
  // The arithmetic below relies on a closing carriage return, so the test stops here without one.
  ASSERT_EQ(shown.err.back(), '\r');
  // Finds the carriage return before the last one; what lies between the two is the wipe. With 13
  // characters shown and 13 blanks over them, the length is 29, the search from 27 finds position
  // 14, and the blanks are the 29 - 14 - 2 = 13 characters from 15.
  std::size_t wipe = shown.err.rfind('\r', shown.err.size() - 2);
  std::string blanks = shown.err.substr(wipe + 1, shown.err.size() - wipe - 2);
  // The blanks must be at least as wide as the shortest progress text, or part of it would stay on
  // the line.
  EXPECT_GE(blanks.size(), std::string("PROD: 0 lines").size());
  EXPECT_EQ(blanks.find_first_not_of(' '), std::string::npos) << "wiped at the end";
}

// The progress line is fed by the build's callback, before each piece of the data file: 0 when
// the reading begins, then the count before the read that finds the end (the 300 lines are one
// piece), the number the report gives.
TEST_F(BatchReindexTest, TheBuildCallsBackWithTheCountBeforeEachPiece) {
  CatalogueEntry entry = testing::ProductEntry();
  std::vector<int> counts;
  BuildWatch watch{{}, [&counts](int lines) { counts.push_back(lines); }};
  // Called directly and not through RunReindex, so the numbers passed to the callback can be
  // recorded as they are.
  PassResult built = BuildDerivedSet(DerivedSetNamesOf("PROD"), entry, watch);
  ASSERT_TRUE(built.done()) << built.status.cause;
  EXPECT_EQ(built.lines, 300);
  EXPECT_EQ(counts, (std::vector<int>{0, 300}));
  EXPECT_EQ(ReadDerived(dir_, databases_[0]).records.size(), 300u * 80);
}

// A callback that throws stops the build where it is, as a signal does: the old files stay
// and no temporary file is left.
TEST_F(BatchReindexTest, ACallbackThatThrowsLeavesTheOldFilesWhole) {
  ASSERT_EQ(Reindex({}).status, 0);
  DerivedBytes old_prod = ReadDerived(dir_, databases_[0]);
  // New data of 50 lines, so a build that replaced the old files would be noticed.
  WriteBatchFiles(dir_, databases_, 50, 9);
  CatalogueEntry entry = testing::ProductEntry();
  // Thrown at the second call, once the lines are read and their records made.
  int calls = 0;
  // The first call comes with 0 lines and the second with 50, so the exception strikes with the
  // build well under way.
  BuildWatch watch{{}, [&calls](int) {
                     if (++calls == 2) {
                       throw BatchInterrupted(SIGTERM);
                     }
                   }};
  EXPECT_THROW(BuildDerivedSet(DerivedSetNamesOf("PROD"), entry, watch), BatchInterrupted);
  EXPECT_EQ(ReadDerived(dir_, databases_[0]), old_prod);
  EXPECT_EQ(FilesIn(dir_), kAllFiles);
}

TEST_F(BatchReindexTest, AnEndingSignalStopsTheRunAndKeepsTheOldFiles) {
  ASSERT_EQ(Reindex({}).status, 0);
  DerivedBytes old_prod = ReadDerived(dir_, databases_[0]);
  WriteBatchFiles(dir_, databases_, 50, 9);
  ProgramOutcome run;
  {
    // Has to be in place before the raise, since SIGTERM would otherwise end the test program; the
    // run must fall inside the same block to notice the signal.
    BatchSignals signals;
    ::raise(SIGTERM);
    run = Reindex({});
  }
  EXPECT_EQ(run.status, 128 + SIGTERM);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "tovmu: ended by signal SIGTERM; the database being rebuilt was left as it was\n");
  // Still the files of the first run's 300 lines, though the data file now has 50.
  EXPECT_EQ(ReadDerived(dir_, databases_[0]), old_prod);
  EXPECT_EQ(FilesIn(dir_), kAllFiles);
}

// Several databases at once: the line names how many and counts the lines of all of them
// together, and is wiped before the report.
TEST_F(BatchReindexTest, ProgressOfSeveralDatabasesCountsTheLinesOfAll) {
  ProgramOutcome shown = Reindex({}, true);
  EXPECT_EQ(shown.status, 0);
  EXPECT_EQ(shown.out,
            "PROD: 300 lines indexed\nTools: 300 lines indexed\nPAINT.V2: 300 lines indexed\n");
  EXPECT_EQ(shown.err.rfind("\r3 databases: 0 lines", 0), 0u) << shown.err;
  EXPECT_EQ(shown.err.find('\n'), std::string::npos) << "one line, rewritten in place";
  std::size_t wipe = shown.err.rfind('\r', shown.err.size() - 2);
  EXPECT_EQ(shown.err.substr(wipe + 1, shown.err.size() - wipe - 2).find_first_not_of(' '),
            std::string::npos)
      << "wiped at the end";
}

// SIGTERM while the three databases are rebuilt side by side, sent as the first set renames its
// files, while another copy holds the lock of Tools, whose build waits for it: that set's
// installation, which no signal stops, is finished; every build still before its installation
// stops, Tools's wait among them, each keeping its old files; what was rebuilt is reported,
// then the signal with the number of builds it stopped.
TEST_F(BatchReindexTest, AnEndingSignalStopsEveryBuildInFlightAndReportsTheFinishedOnes) {
  ASSERT_EQ(Reindex({}).status, 0);
  std::vector<DerivedBytes> old;
  for (const FixtureDatabase& database : databases_) {
    old.push_back(ReadDerived(dir_, database));
  }
  WriteBatchFiles(dir_, databases_, 400, 9);
  testing::HoldingChild holder([](const testing::HoldingChild::Hold& hold) {
    SetLock lock;
    hold(lock.take("Tools", {}, std::chrono::milliseconds(0)).ok());
  });
  ProgramOutcome run;
  {
    BatchSignals signals;
    std::atomic<bool> sent{false};
    RenameStep previous = SetRenameStep([&sent](const std::string&, const std::string&) {
      if (!sent.exchange(true)) {
        ::raise(SIGTERM);
      }
      return 0;
    });
    run = Reindex({});
    SetRenameStep(previous);
  }
  EXPECT_EQ(run.status, 128 + SIGTERM);
  int rebuilt = 0;
  for (std::size_t i = 0; i < databases_.size(); ++i) {
    const std::string& name = databases_[i].name;
    DerivedBytes now = ReadDerived(dir_, databases_[i]);
    if (run.out.find(name + ": 400 lines indexed\n") != std::string::npos) {
      ++rebuilt;
      EXPECT_EQ(now.records.size(), 400u * 80) << name;
    } else {
      EXPECT_EQ(now, old[i]) << name << " keeps its old files";
    }
  }
  EXPECT_EQ(run.out.find("Tools"), std::string::npos) << run.out;
  EXPECT_GE(rebuilt, 1) << "the set whose rename came first is finished";
  // Tools's build waited for its lock, so at least it was stopped; a set whose thread had not
  // begun its build when the signal came is not counted among those stopped.
  const int not_rebuilt = static_cast<int>(databases_.size()) - rebuilt;
  const std::string one =
      "tovmu: ended by signal SIGTERM; the database being rebuilt was left as it was\n";
  const std::string two =
      "tovmu: ended by signal SIGTERM; the 2 databases being rebuilt were left as they were\n";
  EXPECT_TRUE(run.err == one || (not_rebuilt == 2 && run.err == two)) << run.err << run.out;
  EXPECT_EQ(FilesIn(dir_), kAllFiles) << "no temporary file or marker stays";
}

}  // namespace
}  // namespace tovmu
