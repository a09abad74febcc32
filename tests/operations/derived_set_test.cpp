// The derived sets around the builds through the real file system: the repair of every set a
// stopped run may have left, a catalogued database's or not, in words for the operator; and
// the note that a saved data file still waits for its rebuild. The sets are built by the index
// builder on its screen (index_builder.h), so these tests run with the operations' tests.
#include "doorfiles/derived_set.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/configuration_file.h"
#include "doorfiles/rebuild_pending.h"
#include "harness/configuration_fixture.h"
#include "harness/headless_machine.h"
#include "harness/product_entry.h"
#include "harness/scoped_rename_step.h"
#include "harness/scratch_directory.h"
#include "operations/index_builder.h"
#include "shell/session.h"

namespace tovmu {
namespace {

using testing::ConfigurationText;
using testing::FixtureDatabase;
using testing::HeadlessMachine;
using testing::NarrowDatabase;
using testing::RenameAction;
using testing::ScopedRenameStep;
using testing::ScratchDirectory;

FixtureDatabase Database(const std::string& name) {
  return NarrowDatabase(name);
}

// A build of `name` in a child killed at its second rename, or at the step that `of` and `at`
// name.
void KillBuildOf(const std::string& name, testing::StepOf of = testing::StepOf::kRenames,
                 int at = 2) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HeadlessMachine machine;
    Session session(machine.machine());
    CatalogueEntry entry = testing::ProductEntry(name);
    ScopedRenameStep step({{at, RenameAction::kKill}}, of);
    write_derived_files(session, entry);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// The catalogue names DATA\PROD; a set of Data/NEW, which it does not name, was left half
// replaced beside it, and one in the current directory too. All three are found and finished,
// each told as what it is.
TEST(RepairAllDerivedSetsTest, FindsTheSetsOfTheCatalogueAndThoseBesideThem) {
  ScratchDirectory dir;
  std::filesystem::create_directory("Data");
  dir.write("t.cfg", ConfigurationText({Database("DATA\\PROD")}));
  for (const char* data : {"Data/PROD.TXT", "Data/NEW.TXT", "LOOSE.TXT"}) {
    dir.write(data, "abcdefg\r\n");
  }
  for (const char* name : {"DATA\\PROD", "DATA\\NEW", "LOOSE"}) {
    KillBuildOf(name);
  }
  Catalogue catalogue;
  ASSERT_TRUE(read_configuration("t.cfg", catalogue).ok());

  std::vector<DerivedSetRepair> repairs = repair_all_derived_sets(catalogue);
  std::vector<std::string> reports;
  for (const DerivedSetRepair& repair : repairs) {
    EXPECT_TRUE(repair.status.ok()) << repair.status.cause;
    reports.push_back(repair.report);
  }
  const std::string kTail =
      " were left half replaced by a run that stopped; the new ones are now in place.";
  EXPECT_EQ(reports,
            (std::vector<std::string>{
                "The index files of DATA\\PROD" + kTail,
                "The index files of LOOSE (no database in the catalogue uses them)" + kTail,
                "The index files of Data/NEW (no database in the catalogue uses them)" + kTail}));
  for (const char* idx : {"Data/PROD.idx", "Data/NEW.idx", "LOOSE.idx"}) {
    EXPECT_EQ(dir.read(idx), std::string("ABCD\x01\x00", 6)) << idx;
  }
  EXPECT_TRUE(repair_all_derived_sets(catalogue).empty()) << "nothing left to do";
}

// A build killed after its last rename, before its marker went (as a power cut that took the
// marker's removal back leaves it): the new set is in place, and the repair says only that.
TEST(RepairAllDerivedSetsTest, AMarkerLeftAfterTheLastRenameIsToldAsSuch) {
  ScratchDirectory dir;
  dir.write("t.cfg", ConfigurationText({Database("PROD")}));
  dir.write("PROD.TXT", "abcdefg\r\n");
  HeadlessMachine machine;
  Session session(machine.machine());
  CatalogueEntry entry = testing::ProductEntry();
  ASSERT_EQ(write_derived_files(session, entry), BuildOutcome::kBuilt);
  KillBuildOf("PROD", testing::StepOf::kRemovals, 4);
  ASSERT_TRUE(dir.exists(".PROD.tovmu-set"));
  Catalogue catalogue;
  ASSERT_TRUE(read_configuration("t.cfg", catalogue).ok());

  std::vector<DerivedSetRepair> repairs = repair_all_derived_sets(catalogue);
  ASSERT_EQ(repairs.size(), 1u);
  EXPECT_TRUE(repairs[0].status.ok()) << repairs[0].status.cause;
  EXPECT_EQ(repairs[0].report,
            "The index files of PROD had been replaced by a run that stopped before it cleared "
            "its marker away; the new ones are in place, and what was left beside them was "
            "removed.");
  EXPECT_FALSE(dir.exists(".PROD.tovmu-set"));
  EXPECT_EQ(dir.read("PROD.idx"), std::string("ABCD\x01\x00", 6));
}

// The note around a save: gone again when the save did not go through, kept when it did, and
// removed by the build that follows.
TEST(RebuildNoteTest, StaysOnlyBetweenASaveThatWentThroughAndTheBuild) {
  ScratchDirectory dir;
  dir.write("PROD.TXT", "abcdefg\r\n");
  { RebuildNote failed_save("PROD"); }
  EXPECT_FALSE(rebuild_pending("PROD"));
  {
    RebuildNote note("PROD");
    EXPECT_TRUE(rebuild_pending("PROD"));
    EXPECT_TRUE(dir.exists(".PROD.tovmu-rebuild"));
    note.keep();
  }
  EXPECT_TRUE(rebuild_pending("PROD"));
  HeadlessMachine machine;
  Session session(machine.machine());
  CatalogueEntry entry = testing::ProductEntry();
  ASSERT_EQ(write_derived_files(session, entry), BuildOutcome::kBuilt);
  EXPECT_FALSE(rebuild_pending("PROD"));
}

// A link at the note's name is neither obeyed nor written through.
TEST(RebuildNoteTest, ALinkAtTheNotesNameIsNotANote) {
  ScratchDirectory dir;
  std::filesystem::create_symlink(dir.path() / "elsewhere", ".PROD.tovmu-rebuild");
  EXPECT_FALSE(rebuild_pending("PROD"));
  EXPECT_FALSE(mark_rebuild_pending("PROD").ok());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "elsewhere"));
}

}  // namespace
}  // namespace tovmu
