// Every interrupted set repaired or reported, whatever runs next: a --reindex of other
// databases after a killed one, --check on the interrupted set, the start-up after a wizard
// killed between its renames and after an edit saved but killed before its rebuild; and two
// configuration files that share a database, rebuilt concurrently.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/batch_check.h"
#include "app/batch_reindex.h"
#include "app/batch_signals.h"
#include "doorfiles/rebuild_pending.h"
#include "files/set_lock.h"
#include "harness/batch_fixture.h"
#include "harness/headless_program.h"
#include "harness/scoped_rename_step.h"

namespace tovmu {
namespace {

using testing::BatchDatabases;
using testing::DerivedBytes;
using testing::FilesIn;
using testing::FixtureDatabase;
using testing::HeadlessProgram;
using testing::HeadlessRunResult;
using testing::NarrowDatabase;
using testing::ReadDerived;
using testing::RenameAction;
using testing::ScopedRenameStep;
using testing::ScratchDirectory;
using testing::WriteBatchFiles;

struct Outcome {
  int status = -1;
  std::string out, err;
};

Outcome Reindex(const std::vector<std::string>& names, const std::string& config = "t.cfg") {
  std::ostringstream out, err;
  Outcome run;
  run.status = RunReindex(config, names, BatchStreams{out, err, false});
  run.out = out.str();
  run.err = err.str();
  return run;
}

Outcome Check() {
  std::ostringstream out, err;
  Outcome run;
  run.status = RunCheck("t.cfg", BatchStreams{out, err, false});
  run.out = out.str();
  run.err = err.str();
  return run;
}

// Runs `body` in a child process and expects it to die by SIGKILL at the chosen rename.
void RunKilledChild(const std::function<void()>& body) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the child was to be killed at the chosen rename";
}

// The rows of the work region, joined: a message may take more than one.
std::string WorkRegion(const HeadlessProgram& program) {
  std::string text;
  for (int row = 4; row <= 23; ++row) {
    text += program.row(row);
  }
  return text;
}

std::string Collapsed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c != ' ' || (!out.empty() && out.back() != ' ')) {
      out += c;
    }
  }
  return out;
}

class InterruptedSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBatchFiles(dir_, databases_, 300);
    ASSERT_EQ(Reindex({}).status, 0);
    WriteBatchFiles(dir_, databases_, 200, 5);
  }

  // A --reindex of Tools killed between its first and second rename: a new record file
  // beside the old indexes, and the marker.
  void KillRebuildOfTools() {
    DerivedBytes old_tools = ReadDerived(dir_, databases_[1]);
    RunKilledChild([] {
      ScopedRenameStep step({{2, RenameAction::kKill}});
      Reindex({"Tools"});
    });
    DerivedBytes mixed = ReadDerived(dir_, databases_[1]);
    ASSERT_NE(mixed.records, old_tools.records);
    ASSERT_EQ(mixed.primary_index, old_tools.primary_index) << "the mixed set to be mended";
    ASSERT_TRUE(dir_.exists(".Tools.tovmu-set"));
  }

  ScratchDirectory dir_;
  std::vector<FixtureDatabase> databases_ = BatchDatabases();
};

// --reindex PROD after a killed --reindex Tools: Tools is mended first, though not named.
TEST_F(InterruptedSetTest, AReindexOfOtherDatabasesRepairsTheInterruptedSetFirst) {
  KillRebuildOfTools();
  Outcome run = Reindex({"PROD"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "PROD: 200 lines indexed\n");
  EXPECT_EQ(run.err,
            "tovmu: The index files of Tools were left half replaced by a run that stopped; the "
            "new ones are now in place.\n");
  EXPECT_FALSE(dir_.exists(".Tools.tovmu-set"));
  DerivedBytes repaired = ReadDerived(dir_, databases_[1]);
  ASSERT_EQ(Reindex({"Tools"}).status, 0);
  EXPECT_EQ(ReadDerived(dir_, databases_[1]), repaired) << "the set a whole build makes";
}

// --check writes nothing and says which set is interrupted and which run repairs it.
TEST_F(InterruptedSetTest, CheckSaysInterruptedAndNamesTheRunThatRepairs) {
  KillRebuildOfTools();
  Outcome check = Check();
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.out.find("\nTools: interrupted: a run was stopped while it replaced Tools.dat, "
                           "Tools.idx and Tools.inx; \"tovmu --reindex t.cfg\" or the next start "
                           "of tovmu t.cfg repairs them\n"),
            std::string::npos)
      << check.out;
  EXPECT_TRUE(dir_.exists(".Tools.tovmu-set")) << "the check repairs nothing";
  ASSERT_EQ(Reindex({"PROD"}).status, 0);
  EXPECT_EQ(Check().out.find("interrupted"), std::string::npos);
}

// The interactive start finishes the set too and tells the operator.
TEST_F(InterruptedSetTest, TheStartUpRepairsAndSays) {
  KillRebuildOfTools();
  HeadlessProgram program;
  program.press(keys::kEnter);
  HeadlessRunResult result = program.run({"t.cfg"});
  EXPECT_TRUE(result.script_exhausted);
  EXPECT_NE(Collapsed(WorkRegion(program))
                .find("The index files of Tools were left half replaced by a run that stopped; "
                      "the new ones are now in place."),
            std::string::npos)
      << program.dump();
  EXPECT_FALSE(dir_.exists(".Tools.tovmu-set"));
}

// A --reindex that could not remove a copy of an old file (EIO) leaves its marker: the next
// interactive start tells the operator while the removal still fails, and removes the copy,
// and says so, once it can.
TEST_F(InterruptedSetTest, TheStartUpRemovesAKeptCopyLeftByAFailingDiskAndSays) {
  {
    ScopedRenameStep removal({{1, RenameAction::kFail, EIO}}, testing::StepOf::kRemovals);
    ASSERT_EQ(Reindex({"Tools"}).status, 1);
  }
  ASSERT_TRUE(dir_.exists(".Tools.tovmu-set"));
  {
    ScopedRenameStep removal({{1, RenameAction::kFail, EIO}}, testing::StepOf::kRemovals);
    HeadlessProgram program;
    program.press(keys::kEnter);
    program.run({"t.cfg"});
    std::string shown = Collapsed(WorkRegion(program));
    EXPECT_NE(shown.find("cannot be repaired yet"), std::string::npos) << program.dump();
    EXPECT_NE(shown.find("cannot remove .Tools.dat.tovmu-old."), std::string::npos)
        << program.dump();
  }
  EXPECT_TRUE(dir_.exists(".Tools.tovmu-set"));
  HeadlessProgram program;
  program.press(keys::kEnter);
  program.run({"t.cfg"});
  EXPECT_NE(Collapsed(WorkRegion(program))
                .find("could not be removed then (cannot remove .Tools.dat.tovmu-old."),
            std::string::npos)
      << program.dump();
  EXPECT_NE(Collapsed(WorkRegion(program)).find("they were removed now."), std::string::npos)
      << program.dump();
  EXPECT_FALSE(dir_.exists(".Tools.tovmu-set"));
  EXPECT_EQ(FilesIn(dir_).size(), 13u) << "three data files, nine derived, the configuration";
}

// The add-database wizard builds the new database's files before the catalogue names it;
// killed between those renames, it leaves a marker that no catalogued database leads to. The
// next start finds it beside the catalogue's files and finishes it.
TEST(WizardKillTest, AWizardKilledBetweenItsRenamesIsFinishedAtTheNextStart) {
  ScratchDirectory dir;
  FixtureDatabase parts;
  parts.name = "PARTS";
  std::string config = testing::ConfigurationText({parts});
  dir.write("t.cfg", config);
  dir.write("NEW.TXT", "x\r\n");
  RunKilledChild([] {
    ScopedRenameStep step({{2, RenameAction::kKill}});
    HeadlessProgram program;
    program.press(keys::kEnter).answer("2");
    program.answer("new.txt").press(keys::kEnter).answer("1").answer("5").press(keys::kEnter);
    program.answer("Desc").answer("Head").answer("1").answer("Key").answer("1").answer("Key");
    program.press(keys::kEnter).press(keys::kEnter);
    program.run({"t.cfg"});
  });
  ASSERT_EQ(dir.read("t.cfg"), config) << "killed before the catalogue named the database";
  ASSERT_TRUE(dir.exists(".NEW.tovmu-set"));
  ASSERT_FALSE(dir.exists("NEW.idx"));

  HeadlessProgram program;
  program.press(keys::kEnter);
  HeadlessRunResult result = program.run({"t.cfg"});
  EXPECT_TRUE(result.script_exhausted);
  EXPECT_NE(Collapsed(WorkRegion(program))
                .find("The index files of NEW (no database in the catalogue uses them) were left "
                      "half replaced by a run that stopped; the new ones are now in place."),
            std::string::npos)
      << program.dump();
  EXPECT_FALSE(dir.exists(".NEW.tovmu-set"));
  EXPECT_EQ(dir.read("NEW.idx"), std::string("X    \x01\x00", 7));
  EXPECT_EQ(dir.read("NEW.inx"), "X    ");
}

// An edit saved, and the run killed before its rebuild renamed anything: the data file is
// new, the index files are old. The next start rebuilds them and says why.
TEST(EditKillTest, AnEditSavedButKilledBeforeItsRebuildIsRebuiltAtTheNextStart) {
  ScratchDirectory dir;
  FixtureDatabase products = NarrowDatabase("PROD");
  dir.write("t.cfg", testing::ConfigurationText({products}));
  dir.write("PROD.TXT", "bcdefghi\r\n");
  {
    HeadlessProgram program;
    program.press(keys::kEnter).answer("1").answer("1").press(keys::kEnter);
    program.run({"t.cfg"});
  }
  ASSERT_EQ(dir.read("PROD.idx"), std::string("BCDE\x01\x00", 6));
  // Rename 1 is the recovery copy's at Esc, rename 2 the data file's; the kill comes where the
  // build would install the set, and the build's renames are not the point here: they are
  // undone as not started.
  RunKilledChild([] {
    ScopedRenameStep step({{3, RenameAction::kKill}});
    HeadlessProgram program;
    program.press(keys::kEnter).answer("4").answer("1").type("a").press(keys::kEsc);
    for (Key key : {keys::kEnter, Key::Char('n'), keys::kEnter, keys::kEnter}) {
      program.display().press_when_waiting(key);
    }
    program.run({"t.cfg"});
  });
  std::string line = "abcdefghi";
  line.resize(79, ' ');
  ASSERT_EQ(dir.read("PROD.TXT"), line + "\r\n") << "the save went through";
  ASSERT_TRUE(rebuild_pending("PROD"));

  HeadlessProgram program;
  program.press(keys::kEnter);
  for (Key key : {keys::kEnter, keys::kEnter, keys::kEnter}) {
    program.display().press_when_waiting(key);  // repair's report, rebuild's note, the build
  }
  HeadlessRunResult result = program.run({"t.cfg"});
  EXPECT_TRUE(result.script_exhausted);
  EXPECT_EQ(program.text(24, 32, 16), "Select an Option");
  EXPECT_EQ(dir.read("PROD.idx"), std::string("ABCD\x01\x00", 6));
  EXPECT_EQ(dir.read("PROD.inx"), "EFG");
  EXPECT_FALSE(rebuild_pending("PROD"));
  EXPECT_EQ(FilesIn(dir),
            (std::vector<std::string>{"PROD.TXT", "PROD.dat", "PROD.idx", "PROD.inx", "t.cfg"}));
}

// A --reindex of another database also rebuilds one whose data file a stopped run saved.
TEST_F(InterruptedSetTest, AReindexAlsoRebuildsADatabaseWhoseRebuildIsPending) {
  ASSERT_TRUE(mark_rebuild_pending("Tools").ok());
  Outcome run = Reindex({"PAINT.V2"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "Tools: 200 lines indexed\nPAINT.V2: 200 lines indexed\n");
  EXPECT_FALSE(rebuild_pending("Tools"));
}

// Another node holds the set's lock for longer than this run will wait: SIGTERM during the
// wait ends the run at once with 143, as everywhere else, and nothing is changed.
TEST_F(InterruptedSetTest, SigtermWhileWaitingForTheSetsLockEndsTheRun) {
  DerivedBytes old_prod = ReadDerived(dir_, databases_[0]);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    SetLock lock;
    char byte = lock.take("PROD", {}, std::chrono::milliseconds(0)).ok() ? 'y' : 'n';
    (void)!::write(ready[1], &byte, 1);
    ::pause();
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  pid_t parent = ::getpid();
  pid_t sender = ::fork();
  ASSERT_GE(sender, 0);
  if (sender == 0) {
    ::usleep(300 * 1000);
    ::kill(parent, SIGTERM);
    ::_exit(0);
  }
  Outcome run;
  auto started = std::chrono::steady_clock::now();
  {
    BatchSignals signals;
    run = Reindex({"PROD"});
  }
  auto took = std::chrono::steady_clock::now() - started;
  ::waitpid(sender, nullptr, 0);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(run.status, 128 + SIGTERM);
  EXPECT_EQ(run.err,
            "tovmu: ended by signal SIGTERM; the database being rebuilt was left as it was\n");
  EXPECT_LT(took, std::chrono::seconds(10)) << "ended during the wait, not after it";
  EXPECT_EQ(ReadDerived(dir_, databases_[0]), old_prod);
}

// Two nodes of one board: two configuration files list the same database, and their
// --reindex runs overlap again and again. Each waits for the other's set lock: no run fails,
// and the set is whole after each.
TEST(SharedSetTest, TwoConfigurationsRebuildingOneSetConcurrentlyNeverFailOrMix) {
  ScratchDirectory dir;
  std::vector<FixtureDatabase> databases = {BatchDatabases()[0]};
  WriteBatchFiles(dir, databases, 2000);
  dir.write("node2.cfg", dir.read("t.cfg"));
  ASSERT_EQ(Reindex({}).status, 0);
  DerivedBytes reference = ReadDerived(dir, databases[0]);

  constexpr int kRuns = 40;
  std::vector<pid_t> nodes;
  for (const char* config : {"t.cfg", "node2.cfg"}) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failures = 0;
      for (int run = 0; run < kRuns; ++run) {
        Outcome outcome = Reindex({}, config);
        failures += outcome.status != 0 || !outcome.err.empty();
      }
      ::_exit(failures);
    }
    nodes.push_back(child);
  }
  for (pid_t node : nodes) {
    int status = 0;
    ASSERT_EQ(::waitpid(node, &status, 0), node);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "runs of one node that failed";
  }
  EXPECT_EQ(ReadDerived(dir, databases[0]), reference);
  EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"PROD.TXT", "PROD.dat", "PROD.idx", "PROD.inx",
                                                    "node2.cfg", "t.cfg"}));
}

}  // namespace
}  // namespace tovmu
