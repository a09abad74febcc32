// Replacing three files as one set through the real file system: renames that fail at a chosen
// file, a child process killed between two renames, and the repair that the next run makes.
#include "shell/replacement_set.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "harness/directory_listing.h"
#include "harness/scoped_rename_step.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::NamesIn;
using testing::ScratchDirectory;

const std::vector<std::string> kNames = {"PROD.dat", "PROD.idx", "PROD.inx"};

// The set's three files as they stand.
std::vector<std::string> SetOnDisk(const ScratchDirectory& dir) {
  std::vector<std::string> contents;
  contents.reserve(kNames.size());
  for (const std::string& name : kNames) {
    contents.push_back(dir.exists(name) ? dir.read(name) : "(missing)");
  }
  return contents;
}

void WriteOldSet(const ScratchDirectory& dir) {
  for (const std::string& name : kNames) {
    dir.write(name, "old " + name);
  }
}

const std::vector<std::string> kOld = {"old PROD.dat", "old PROD.idx", "old PROD.inx"};
const std::vector<std::string> kNew = {"new PROD.dat", "new PROD.idx", "new PROD.inx"};

// Writes the new set's temporary files and installs them as the set PROD.
FileStatus InstallNewSet() {
  ReplacementFile files[3];
  for (std::size_t i = 0; i < 3; ++i) {
    FileStatus created = files[i].create(kNames[i], LinkRule::kReplaceLink);
    if (!created.ok()) {
      return created;
    }
    files[i].write("new " + kNames[i]);
  }
  ReplacementFile* all[] = {&files[0], &files[1], &files[2]};
  return InstallAsSet(all, "PROD");
}

using testing::RenameAction;
using testing::ScopedRenameStep;

// Runs `body` in a child process and expects it to die by SIGKILL.
void RunKilledChild(const std::function<void()>& body) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    body();
    ::_exit(0);  // not killed: the parent reports it
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the child was to be killed at the chosen rename";
}

const std::set<std::string> kOnlyTheSet = {"PROD.dat", "PROD.idx", "PROD.inx"};

TEST(ReplacementSetTest, InstallsAllThreeAndLeavesNothingBeside) {
  ScratchDirectory dir;
  WriteOldSet(dir);
  ASSERT_TRUE(InstallNewSet().ok());
  EXPECT_EQ(SetOnDisk(dir), kNew);
  EXPECT_EQ(NamesIn(dir.path()), kOnlyTheSet);
  EXPECT_EQ(RepairReplacementSet("PROD").outcome, SetRepair::Outcome::kNothingToDo);
}

// The door must never find a new .dat beside an old .idx: a rename that fails after the first
// succeeded puts the first back.
TEST(ReplacementSetTest, RenameFailingAtTheSecondOrThirdFileKeepsTheOldSet) {
  for (int failing : {2, 3}) {
    SCOPED_TRACE("rename " + std::to_string(failing) + " fails");
    ScratchDirectory dir;
    WriteOldSet(dir);
    FileStatus status;
    {
      ScopedRenameStep step({{failing, RenameAction::kFail}});
      status = InstallNewSet();
    }
    EXPECT_EQ(status.error, error_number::kPermissionDenied) << status.cause;
    EXPECT_NE(status.cause.find(kNames[static_cast<std::size_t>(failing - 1)]), std::string::npos)
        << status.cause;
    EXPECT_NE(status.cause.find("the old files were kept"), std::string::npos) << status.cause;
    EXPECT_EQ(SetOnDisk(dir), kOld);
    EXPECT_EQ(NamesIn(dir.path()), kOnlyTheSet) << "no marker, kept or temporary file left";
  }
}

TEST(ReplacementSetTest, FailedRenameOfANewSetLeavesNoneOfIt) {
  ScratchDirectory dir;
  FileStatus status;
  {
    ScopedRenameStep step({{3, RenameAction::kFail}});
    status = InstallNewSet();
  }
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{});
}

// Killed between the first and the second rename: the disk holds a mixed set and the marker;
// the next run's repair finishes the renames.
TEST(ReplacementSetTest, KilledBetweenRenamesIsFinishedByTheRepair) {
  ScratchDirectory dir;
  WriteOldSet(dir);
  RunKilledChild([] {
    ScopedRenameStep step({{2, RenameAction::kKill}});
    InstallNewSet();
  });
  EXPECT_EQ(SetOnDisk(dir), (std::vector<std::string>{kNew[0], kOld[1], kOld[2]}));
  EXPECT_TRUE(dir.exists(".PROD.tovmu-set"));

  SetRepair repair = RepairReplacementSet("PROD");
  EXPECT_TRUE(repair.status.ok()) << repair.status.cause;
  EXPECT_EQ(repair.outcome, SetRepair::Outcome::kCompleted);
  EXPECT_EQ(SetOnDisk(dir), kNew);
  EXPECT_EQ(NamesIn(dir.path()), kOnlyTheSet);
}

// A rename failed, and the run was killed while it put the old files back: the next run puts
// them back and tells why the run failed.
TEST(ReplacementSetTest, KilledWhilePuttingBackIsRestoredByTheRepair) {
  ScratchDirectory dir;
  WriteOldSet(dir);
  // Renames 1 and 2 install .dat and .idx, 3 fails on .inx; 4 would put back the old .dat.
  RunKilledChild([] {
    ScopedRenameStep step({{3, RenameAction::kFail}, {4, RenameAction::kKill}});
    InstallNewSet();
  });
  EXPECT_EQ(SetOnDisk(dir), (std::vector<std::string>{kNew[0], kNew[1], kOld[2]}));

  SetRepair repair = RepairReplacementSet("PROD");
  EXPECT_TRUE(repair.status.ok()) << repair.status.cause;
  EXPECT_EQ(repair.outcome, SetRepair::Outcome::kRestored);
  EXPECT_NE(repair.cause.find("PROD.inx"), std::string::npos) << repair.cause;
  EXPECT_EQ(SetOnDisk(dir), kOld);
  EXPECT_EQ(NamesIn(dir.path()), kOnlyTheSet);
}

// A marker that names files outside its set is not obeyed.
TEST(ReplacementSetTest, RepairRefusesAMarkerNamingOtherFiles) {
  ScratchDirectory dir;
  dir.write("victim", "victim");
  dir.write(".victim.Ab12Cd", "attacker");
  std::string marker = "tovmu replacement set\ninstalling\n";
  for (const char* part : {"victim", ".victim.Ab12Cd", "", "end"}) {
    marker += part;
    marker += '\0';
  }
  dir.write(".PROD.tovmu-set", marker);
  SetRepair repair = RepairReplacementSet("PROD");
  EXPECT_FALSE(repair.status.ok());
  EXPECT_NE(repair.status.cause.find("victim"), std::string::npos) << repair.status.cause;
  EXPECT_EQ(dir.read("victim"), "victim");
  EXPECT_TRUE(dir.exists(".PROD.tovmu-set"));
}

}  // namespace
}  // namespace tovmu
