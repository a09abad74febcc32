// A --reindex that rebuilds several sets side by side, killed at each of its renames, links,
// removals and syncs in turn, whichever set's thread comes to it: the repair that follows
// leaves every set whole, the old one or the new one, and the next run rebuilds them all with
// nothing left beside them. And a rename or a link that fails at any point of such a run: that
// set keeps its old files and says so, the others are rebuilt.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "app/batch_reindex.h"
#include "catalogue/configuration_file.h"
#include "doorfiles/derived_set.h"
#include "harness/batch_fixture.h"
#include "harness/forked_child.h"
#include "harness/scoped_rename_step.h"

namespace tovmu {
namespace {

using testing::DerivedBytes;
using testing::ProgramOutcome;
using testing::ReadDerived;
using testing::RenameAction;
using testing::RunBatchMode;
using testing::ScopedRenameStep;
using testing::StepOf;
using testing::WriteBatchFiles;

ProgramOutcome Reindex() {
  return RunBatchMode([](const BatchStreams& streams) { return RunReindex("t.cfg", {}, streams); });
}

const std::vector<std::string> kAllFiles = {
    "PAINT.V2.TXT", "PAINT.dat", "PAINT.idx", "PAINT.inx", "PROD.TXT",  "PROD.dat", "PROD.idx",
    "PROD.inx",     "Tools.TXT", "Tools.dat", "Tools.idx", "Tools.inx", "t.cfg"};

struct StepKind {
  StepOf of;
  const char* name;
};

constexpr StepKind kKinds[] = {{StepOf::kRenames, "rename"},
                               {StepOf::kLinks, "link"},
                               {StepOf::kRemovals, "removal"},
                               {StepOf::kSyncs, "sync"}};

class SideBySideKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteBatchFiles(dir_, databases_, 300);
    ASSERT_EQ(Reindex().status, 0);
  }

  std::vector<DerivedBytes> Sets() const {
    std::vector<DerivedBytes> sets;
    for (const testing::FixtureDatabase& database : databases_) {
      sets.push_back(ReadDerived(dir_, database));
    }
    return sets;
  }

  // New data for every database, of another length each time.
  void NewData() {
    ++seed_;
    WriteBatchFiles(dir_, databases_, 200 + seed_ % 4 * 40, seed_);
  }

  testing::ScratchDirectory dir_;
  std::vector<testing::FixtureDatabase> databases_ = testing::BatchDatabases();
  int seed_ = 0;
};

TEST_F(SideBySideKillTest, AKillAtAnyStepLeavesEverySetOldOrNewAndTheNextRunRebuildsThemAll) {
  for (const StepKind& kind : kKinds) {
    int kills = 0;
    for (int at = 1;; ++at) {
      SCOPED_TRACE(std::string("killed at ") + kind.name + " " + std::to_string(at));
      std::vector<DerivedBytes> before = Sets();
      NewData();
      int child = testing::RunInChild([&kind, at] {
        ScopedRenameStep step({{at, RenameAction::kKill}}, kind.of);
        return Reindex().status;
      });
      if (child != 128 + SIGKILL) {
        ASSERT_EQ(child, 0) << "a run past its last step of the kind ends well";
        break;
      }
      ++kills;
      Catalogue catalogue;
      ASSERT_TRUE(read_configuration("t.cfg", catalogue).ok());
      for (const DerivedSetRepair& repair : repair_all_derived_sets(catalogue)) {
        ASSERT_TRUE(repair.status.ok()) << repair.status.cause;
      }
      std::vector<DerivedBytes> repaired = Sets();
      ProgramOutcome next = Reindex();
      ASSERT_EQ(next.status, 0) << next.err;
      ASSERT_EQ(next.err, "") << "the repair left nothing for the next run to tell";
      std::vector<DerivedBytes> rebuilt = Sets();
      for (std::size_t i = 0; i < databases_.size(); ++i) {
        EXPECT_TRUE(repaired[i] == before[i] || repaired[i] == rebuilt[i]) << databases_[i].name;
        EXPECT_NE(rebuilt[i], before[i]) << databases_[i].name;
      }
      ASSERT_EQ(testing::FilesIn(dir_), kAllFiles)
          << "no temporary file, kept copy or marker is left";
    }
    // Each set takes steps of every kind, so a kill came in each of them at least once.
    EXPECT_GE(kills, static_cast<int>(databases_.size())) << kind.name;
  }
}

TEST_F(SideBySideKillTest, AFailedRenameOrLinkKeepsThatSetsFilesAndTheOthersAreRebuilt) {
  for (const StepKind& kind : {kKinds[0], kKinds[1]}) {
    int failures = 0;
    for (int at = 1;; ++at) {
      SCOPED_TRACE(std::string("failed at ") + kind.name + " " + std::to_string(at));
      std::vector<DerivedBytes> before = Sets();
      NewData();
      ProgramOutcome run;
      {
        // EIO, as on a failing disk: a link refused so is not made up for by a move.
        ScopedRenameStep step({{at, RenameAction::kFail, EIO}}, kind.of);
        run = Reindex();
      }
      if (run.status == 0) {
        break;  // the step failed came after the run's last
      }
      ASSERT_EQ(run.status, 1);
      ++failures;
      std::vector<DerivedBytes> after = Sets();
      int kept = 0;
      for (std::size_t i = 0; i < databases_.size(); ++i) {
        const std::string& name = databases_[i].name;
        bool reported = run.err.find("tovmu: " + name + ": ") != std::string::npos;
        bool indexed = run.out.find(name + ": ") != std::string::npos;
        EXPECT_NE(reported, indexed) << name << "\n" << run.out << run.err;
        if (reported) {
          ++kept;
          EXPECT_EQ(after[i], before[i]) << name << " keeps its old files";
        } else {
          EXPECT_NE(after[i], before[i]) << name << " is rebuilt";
        }
      }
      EXPECT_EQ(kept, 1) << run.err;
      EXPECT_NE(run.err.find("the old files were kept"), std::string::npos) << run.err;
      ASSERT_EQ(testing::FilesIn(dir_), kAllFiles);
      ASSERT_EQ(Reindex().status, 0);
    }
    EXPECT_GE(failures, static_cast<int>(databases_.size())) << kind.name;
  }
}

}  // namespace
}  // namespace tovmu
