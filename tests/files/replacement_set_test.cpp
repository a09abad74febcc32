// Replacing three files as one set through the real file system: renames that fail at a chosen
// file, a child process killed between two renames, the repair that the next run makes, and
// what another user can do meanwhile: plant links at the kept names before or during a run,
// swap a kept copy, leave a marker naming other files, a huge one, or one of root's.
#include "files/replacement_set.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "harness/directory_listing.h"
#include "harness/other_user.h"
#include "harness/scoped_rename_step.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::ScratchDirectory;

const std::vector<std::string> kNames = {"PROD.dat", "PROD.idx", "PROD.inx"};
constexpr std::array<std::string_view, 3> kEndings = {".dat", ".idx", ".inx"};
constexpr const char* kLockName = ".prod.tovmu-lock";
constexpr const char* kMarkerName = ".PROD.tovmu-set";

// The names in the directory, the set's lock file left out: it stays once a set was locked.
std::set<std::string> NamesIn(const std::filesystem::path& directory) {
  std::set<std::string> names = testing::NamesIn(directory);
  names.erase(kLockName);
  return names;
}

std::vector<std::string> KeptNamesIn(const std::filesystem::path& directory,
                                     const std::string& target) {
  std::vector<std::string> kept;
  for (const std::string& name : testing::NamesIn(directory)) {
    if (IsKeptNameOf(name, target)) {
      kept.push_back(name);
    }
  }
  return kept;
}

// How many kept copies of the set's files the directory holds.
std::size_t KeptCopiesOfTheSet(const std::filesystem::path& directory) {
  std::size_t kept = 0;
  for (const std::string& name : kNames) {
    kept += KeptNamesIn(directory, name).size();
  }
  return kept;
}

// The set's three files as they stand; a link at a target reads as such, never through.
std::vector<std::string> SetOnDisk(const ScratchDirectory& dir) {
  std::vector<std::string> contents;
  contents.reserve(kNames.size());
  for (const std::string& name : kNames) {
    if (std::filesystem::is_symlink(dir.path() / name)) {
      contents.push_back("(link)");
    } else {
      contents.push_back(dir.exists(name) ? dir.read(name) : "(missing)");
    }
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

// Writes the new set's temporary files and installs them as the set PROD, under its lock.
FileStatus InstallNewSet(std::string* left_over = nullptr) {
  SetLock lock;
  FileStatus locked = lock.take("PROD");
  if (!locked.ok()) {
    return locked;
  }
  ReplacementFile files[3];
  for (std::size_t i = 0; i < 3; ++i) {
    FileStatus created = files[i].create(kNames[i], LinkRule::kReplaceLink);
    if (!created.ok()) {
      return created;
    }
    files[i].write("new " + kNames[i]);
  }
  ReplacementFile* all[] = {&files[0], &files[1], &files[2]};
  return InstallAsSet(all, SetNames{lock, kEndings}, left_over);
}

SetRepair Repair() {
  SetLock lock;
  SetRepair repair;
  repair.status = lock.take("PROD");
  if (!repair.status.ok()) {
    return repair;
  }
  return RepairReplacementSet(SetNames{lock, kEndings});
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

// Renames 1 and 2 install .dat and .idx, 3 fails on .inx; 4 would put back the old .dat: the
// disk keeps a marker in the state restoring, two new files and one old.
void KillWhilePuttingBack() {
  RunKilledChild([] {
    ScopedRenameStep step({{3, RenameAction::kFail}, {4, RenameAction::kKill}});
    InstallNewSet();
  });
}

const std::set<std::string> kOnlyTheSet = {"PROD.dat", "PROD.idx", "PROD.inx"};

// The next run finishes the set: the new files in place, nothing else beside them, and the
// repair told whether the run had renamed any of them.
void ExpectTheRepairCompletesTheNewSet(const ScratchDirectory& dir, bool half_replaced) {
  SetRepair repair = Repair();
  EXPECT_TRUE(repair.status.ok()) << repair.status.cause;
  EXPECT_EQ(repair.outcome, SetRepair::Outcome::kCompleted);
  EXPECT_EQ(repair.half_replaced, half_replaced);
  EXPECT_EQ(SetOnDisk(dir), kNew);
  EXPECT_EQ(NamesIn(dir.path()), kOnlyTheSet);
}

std::string IdentityOf(const std::string& name) {
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0) {
    return "0:0";
  }
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

std::string MarkerBytes(std::string_view state, const std::vector<std::string>& parts) {
  std::string bytes = "tovmu replacement set 2\n" + std::string(state) + "\n";
  for (const std::string& part : parts) {
    bytes += part;
    bytes += '\0';
  }
  bytes += "end";
  bytes += '\0';
  return bytes;
}

TEST(ReplacementSetTest, InstallsAllThreeAndLeavesNothingBeside) {
  ScratchDirectory dir;
  WriteOldSet(dir);
  ASSERT_TRUE(InstallNewSet().ok());
  EXPECT_EQ(SetOnDisk(dir), kNew);
  EXPECT_EQ(NamesIn(dir.path()), kOnlyTheSet);
  EXPECT_EQ(Repair().outcome, SetRepair::Outcome::kNothingToDo);
}

TEST(ReplacementSetTest, WithoutTheSetsLockNothingIsReplacedOrRepaired) {
  ScratchDirectory dir;
  WriteOldSet(dir);
  SetLock not_taken;
  ReplacementFile file;
  ASSERT_TRUE(file.create("PROD.dat", LinkRule::kReplaceLink).ok());
  ReplacementFile* all[] = {&file};
  FileStatus status = InstallAsSet(all, SetNames{not_taken, kEndings});
  EXPECT_FALSE(status.ok());
  EXPECT_NE(status.cause.find("lock is not held"), std::string::npos) << status.cause;
  EXPECT_FALSE(RepairReplacementSet(SetNames{not_taken, kEndings}).status.ok());
  EXPECT_EQ(SetOnDisk(dir), kOld);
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
  EXPECT_TRUE(dir.exists(kMarkerName));
  EXPECT_EQ(KeptNamesIn(dir.path(), "PROD.idx").size(), 1u) << "the old file's kept copy";

  ExpectTheRepairCompletesTheNewSet(dir, true);
}

// Killed after the marker said installing but before the first rename: finished all the
// same, and told as a set not yet half replaced.
TEST(ReplacementSetTest, KilledBeforeTheFirstRenameIsFinishedAndToldSo) {
  ScratchDirectory dir;
  WriteOldSet(dir);
  RunKilledChild([] {
    ScopedRenameStep step({{1, RenameAction::kKill}});
    InstallNewSet();
  });
  EXPECT_EQ(SetOnDisk(dir), kOld);
  ExpectTheRepairCompletesTheNewSet(dir, false);
}

// The marker says installing before the first old file is kept aside, since the new files are
// complete on disk by then: a run killed while it keeps them aside (before the first, second
// or third link) is finished by the next run, and the kept copies it made go.
TEST(ReplacementSetTest, KilledWhileKeepingTheOldFilesAsideIsFinishedByTheRepair) {
  for (int link : {1, 2, 3}) {
    SCOPED_TRACE("killed at link " + std::to_string(link));
    ScratchDirectory dir;
    WriteOldSet(dir);
    RunKilledChild([link] {
      ScopedRenameStep step({{link, RenameAction::kKill}}, testing::StepOf::kLinks);
      InstallNewSet();
    });
    EXPECT_EQ(SetOnDisk(dir), kOld);
    EXPECT_TRUE(dir.read(kMarkerName).starts_with("tovmu replacement set 2\ninstalling\n"));
    EXPECT_EQ(KeptCopiesOfTheSet(dir.path()), static_cast<std::size_t>(link - 1));

    ExpectTheRepairCompletesTheNewSet(dir, false);
  }
}

// A run killed right after its marker said installing, before it kept any old file aside; the
// disk holds the old files (those of `names`), the new temporaries and the marker.
void KillBeforeKeepingAnythingAside(const ScratchDirectory& dir,
                                    const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    dir.write(name, "old " + name);
  }
  RunKilledChild([] {
    ScopedRenameStep step({{1, RenameAction::kKill}}, testing::StepOf::kLinks);
    InstallNewSet();
  });
  ASSERT_TRUE(dir.exists(kMarkerName));
  ASSERT_EQ(KeptCopiesOfTheSet(dir.path()), 0u);
}

// The repair of such a run whose own rename of .idx fails, because its second rename or its
// link keeping the old .idx aside fails, or because a neighbour with write access to the directory
// put an empty directory at PROD.idx: the repair keeps each old file aside before it renames the
// new one over it, so whatever it has renamed already goes back. Where .idx had no old file (the
// directory stays as the neighbour's), the old set is whole again; where the neighbour took the
// place of its old file, that file cannot come back and the new one cannot go in: the repair says
// so, never "restored", keeps the marker and the other old files' copies, and once the directory is
// gone the next run installs the new set.
TEST(ReplacementSetTest, ARepairWhoseRenameFailsNeverLeavesAMixedSetToldRestored) {
  struct Case {
    const char* what;
    bool idx_had_an_old_file;
    bool directory_planted;  // otherwise the repair's second rename or link fails
    const char* cause;       // what the repair tells of the failure
    testing::StepOf failing = testing::StepOf::kRenames;
  };
  for (const Case& c :
       {Case{"the repair's rename of .idx fails", true, false,
             "cannot replace PROD.idx: Input/output error"},
        Case{"the repair cannot keep the old .idx aside", true, false,
             "cannot keep aside the old PROD.idx: Input/output error", testing::StepOf::kLinks},
        Case{"a directory at PROD.idx, which had no old file", false, true,
             "cannot replace PROD.idx: Is a directory"},
        Case{"a directory in place of the old PROD.idx", true, true,
             "cannot replace PROD.idx: Is a directory"}}) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    std::vector<std::string> old_names = {"PROD.dat", "PROD.inx"};
    if (c.idx_had_an_old_file) {
      old_names.push_back("PROD.idx");
    }
    KillBeforeKeepingAnythingAside(dir, old_names);
    if (c.directory_planted) {
      std::filesystem::remove(dir.path() / "PROD.idx");
      std::filesystem::create_directory(dir.path() / "PROD.idx");
    }

    std::vector<testing::RenamePlan> plan;
    if (!c.directory_planted) {
      plan.push_back({2, RenameAction::kFail, EIO});
    }
    SetRepair repair;
    {
      ScopedRenameStep step(plan, c.failing);
      repair = Repair();
    }
    const bool old_file_lost = c.idx_had_an_old_file && c.directory_planted;
    EXPECT_EQ(dir.read("PROD.inx"), "old PROD.inx") << "never renamed";
    if (!old_file_lost) {
      EXPECT_TRUE(repair.status.ok()) << repair.status.cause;
      EXPECT_EQ(repair.outcome, SetRepair::Outcome::kRestored);
      EXPECT_NE(repair.cause.find(c.cause), std::string::npos) << repair.cause;
      EXPECT_EQ(dir.read("PROD.dat"), "old PROD.dat");
      if (c.directory_planted) {
        EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "PROD.idx"));
      } else {
        EXPECT_EQ(dir.read("PROD.idx"), "old PROD.idx");
      }
      EXPECT_EQ(NamesIn(dir.path()), kOnlyTheSet) << "no marker, kept or temporary file left";
      continue;
    }
    EXPECT_FALSE(repair.status.ok()) << "told " << static_cast<int>(repair.outcome);
    for (const std::string part : {c.cause, "left as they are"}) {
      EXPECT_NE(repair.status.cause.find(part), std::string::npos) << repair.status.cause;
    }
    EXPECT_TRUE(dir.exists(kMarkerName));
    for (const std::string& name : {kNames[0], kNames[2]}) {
      std::vector<std::string> kept = KeptNamesIn(dir.path(), name);
      ASSERT_EQ(kept.size(), 1u) << name << "'s old file kept aside";
      EXPECT_EQ(dir.read(kept[0]), "old " + name);
    }

    std::filesystem::remove(dir.path() / "PROD.idx");
    SetRepair next = Repair();
    EXPECT_TRUE(next.status.ok()) << next.status.cause;
    EXPECT_EQ(next.outcome, SetRepair::Outcome::kCompletedInsteadOfPutBack);
    EXPECT_EQ(SetOnDisk(dir), kNew);
    EXPECT_EQ(NamesIn(dir.path()), kOnlyTheSet);
  }
}

// A neighbour's link planted, after the stop, at the kept name the marker gives the old .dat:
// the repair never links or moves anything there. It draws a name of its own, has the marker
// name it before the old file goes to it (a repair killed just after still leaves what the
// next run finishes), and a rename that fails later puts the old .dat back from it.
TEST(ReplacementSetTest, ARepairNeverKeepsAnOldFileAtANamePlantedAfterTheStop) {
  struct Case {
    const char* what;
    testing::RenamePlan plan;
    testing::StepOf of;
  };
  for (const Case& c : {Case{"the repair's rename of .idx fails",
                             {2, RenameAction::kFail},
                             testing::StepOf::kRenames},
                        Case{"the repair is killed at its link to the drawn name",
                             {2, RenameAction::kKill},
                             testing::StepOf::kLinks}}) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    dir.write("victim", "victim");
    KillBeforeKeepingAnythingAside(dir, kNames);
    std::string marker = dir.read(kMarkerName);
    std::string infix = ".PROD.dat.tovmu-old.";
    std::size_t at = marker.find(infix);
    ASSERT_NE(at, std::string::npos);
    std::string recorded = marker.substr(at, marker.find('\0', at) - at);
    ASSERT_TRUE(IsKeptNameOf(recorded, "PROD.dat")) << recorded;
    std::filesystem::create_symlink(dir.path() / "victim", dir.path() / recorded);

    SetRepair repair;
    if (c.plan.action == RenameAction::kKill) {
      RunKilledChild([&c] {
        ScopedRenameStep step({c.plan}, c.of);
        Repair();
      });
      EXPECT_EQ(dir.read(kMarkerName).find(recorded), std::string::npos) << "named anew";
      repair = Repair();
      EXPECT_EQ(repair.outcome, SetRepair::Outcome::kCompleted);
      EXPECT_EQ(SetOnDisk(dir), kNew);
    } else {
      {
        ScopedRenameStep step({c.plan}, c.of);
        repair = Repair();
      }
      EXPECT_EQ(repair.outcome, SetRepair::Outcome::kRestored);
      EXPECT_EQ(SetOnDisk(dir), kOld);
    }
    EXPECT_TRUE(repair.status.ok()) << repair.status.cause;
    EXPECT_EQ(dir.read("victim"), "victim");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / recorded)) << "left as it was planted";
    std::set<std::string> expected = kOnlyTheSet;
    expected.insert({"victim", recorded});
    EXPECT_EQ(NamesIn(dir.path()), expected);
  }
}

// The repair takes the installation's steps, so a repair killed at any of them (while it keeps
// the old files aside, between its renames, while it removes the kept copies and its marker)
// leaves what the run after it finishes: the new set, nothing beside it.
TEST(ReplacementSetTest, ARepairKilledAtAnyOfItsStepsIsFinishedByTheNextRun) {
  struct Case {
    testing::StepOf of;
    int at;
  };
  for (const Case& c : {Case{testing::StepOf::kLinks, 1}, Case{testing::StepOf::kLinks, 2},
                        Case{testing::StepOf::kLinks, 3}, Case{testing::StepOf::kRenames, 1},
                        Case{testing::StepOf::kRenames, 2}, Case{testing::StepOf::kRenames, 3},
                        Case{testing::StepOf::kRemovals, 1}, Case{testing::StepOf::kRemovals, 3},
                        Case{testing::StepOf::kRemovals, 4}}) {
    SCOPED_TRACE("killed at step " + std::to_string(c.at) + " of kind " +
                 std::to_string(static_cast<int>(c.of)));
    ScratchDirectory dir;
    KillBeforeKeepingAnythingAside(dir, kNames);
    RunKilledChild([&c] {
      ScopedRenameStep step({{c.at, RenameAction::kKill}}, c.of);
      Repair();
    });
    EXPECT_TRUE(dir.exists(kMarkerName));
    EXPECT_EQ(KeptCopiesOfTheSet(dir.path()),
              c.of == testing::StepOf::kLinks      ? static_cast<std::size_t>(c.at - 1)
              : c.of == testing::StepOf::kRemovals ? static_cast<std::size_t>(4 - c.at)
                                                   : 3u);

    SetRepair repair = Repair();
    EXPECT_TRUE(repair.status.ok()) << repair.status.cause;
    EXPECT_EQ(SetOnDisk(dir), kNew);
    EXPECT_EQ(NamesIn(dir.path()), kOnlyTheSet);
  }
}

// After its last rename a run removes the kept copies, syncs the directory, and removes its
// marker without a sync of its own. Killed before any of those removals, between them, or
// before the marker's (which is also what a power cut that takes the marker's removal back
// leaves), the new set is in place, and the next run removes what is left and says so.
TEST(ReplacementSetTest, WhatARunLeavesAfterItsLastRenameIsRemovedByTheRepair) {
  for (int removal : {1, 2, 4}) {
    SCOPED_TRACE("killed at removal " + std::to_string(removal));
    ScratchDirectory dir;
    WriteOldSet(dir);
    RunKilledChild([removal] {
      ScopedRenameStep step({{removal, RenameAction::kKill}}, testing::StepOf::kRemovals);
      InstallNewSet();
    });
    EXPECT_EQ(SetOnDisk(dir), kNew);
    EXPECT_TRUE(dir.exists(kMarkerName));
    EXPECT_EQ(KeptCopiesOfTheSet(dir.path()),
              removal == 4 ? 0u : static_cast<std::size_t>(4 - removal));

    SetRepair repair = Repair();
    EXPECT_TRUE(repair.status.ok()) << repair.status.cause;
    EXPECT_EQ(repair.outcome, SetRepair::Outcome::kLeftOversRemoved);
    EXPECT_EQ(SetOnDisk(dir), kNew);
    EXPECT_EQ(NamesIn(dir.path()), kOnlyTheSet);
  }
}

// A kept copy that the disk will not let go once the new set is in place (its removal failing
// with EIO; removals 1 to 3 are the three copies): the installation succeeds and says so, and
// its marker stays, naming the copy. A repair while the removal still fails says so and leaves
// the copy, the marker and the set as they are; the next one that can removes both, and the
// set is replaced again as usual.
TEST(ReplacementSetTest, AKeptCopyThatCannotBeRemovedIsRemovedByALaterRun) {
  for (int removal : {1, 2, 3}) {
    const std::string& failing = kNames[static_cast<std::size_t>(removal - 1)];
    SCOPED_TRACE("the copy of " + failing);
    ScratchDirectory dir;
    WriteOldSet(dir);
    std::string left_over;
    FileStatus status;
    {
      ScopedRenameStep step({{removal, RenameAction::kFail, EIO}}, testing::StepOf::kRemovals);
      status = InstallNewSet(&left_over);
    }
    EXPECT_TRUE(status.ok()) << status.cause;
    EXPECT_EQ(SetOnDisk(dir), kNew);
    std::vector<std::string> kept = KeptNamesIn(dir.path(), failing);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(KeptCopiesOfTheSet(dir.path()), 1u) << "the other copies went";
    EXPECT_EQ(dir.read(kept[0]), "old " + failing);
    EXPECT_TRUE(dir.exists(kMarkerName));
    for (const std::string& part : {kept[0], std::string("Input/output error"),
                                    std::string(kMarkerName), std::string("next run")}) {
      EXPECT_NE(left_over.find(part), std::string::npos) << part << " in: " << left_over;
    }

    SetRepair still;
    {
      ScopedRenameStep step({{1, RenameAction::kFail, EIO}}, testing::StepOf::kRemovals);
      still = Repair();
    }
    EXPECT_FALSE(still.status.ok());
    for (const std::string& part :
         {kept[0], std::string("Input/output error"), std::string(kMarkerName)}) {
      EXPECT_NE(still.status.cause.find(part), std::string::npos) << still.status.cause;
    }
    EXPECT_EQ(SetOnDisk(dir), kNew);
    EXPECT_EQ(KeptNamesIn(dir.path(), failing), kept);
    EXPECT_TRUE(dir.exists(kMarkerName));

    SetRepair repair = Repair();
    EXPECT_TRUE(repair.status.ok()) << repair.status.cause;
    EXPECT_EQ(repair.outcome, SetRepair::Outcome::kLeftOversRemoved);
    EXPECT_NE(repair.cause.find(kept[0]), std::string::npos) << repair.cause;
    EXPECT_EQ(SetOnDisk(dir), kNew);
    EXPECT_EQ(NamesIn(dir.path()), kOnlyTheSet);
    EXPECT_TRUE(InstallNewSet().ok());
    EXPECT_EQ(NamesIn(dir.path()), kOnlyTheSet);
  }
}

// The same on the way back: a rename fails, the old files are put back, and the kept copy of
// the file that was never renamed (removal 1) cannot be removed. The failure says the old files
// were kept and what stays; the marker stays for the next run, which removes the copy.
TEST(ReplacementSetTest, AKeptCopyLeftByAPutBackIsRemovedByTheNextRun) {
  ScratchDirectory dir;
  WriteOldSet(dir);
  FileStatus status;
  {
    ScopedRenameStep renames({{3, RenameAction::kFail}});
    ScopedRenameStep removals({{1, RenameAction::kFail, EIO}}, testing::StepOf::kRemovals);
    status = InstallNewSet();
  }
  EXPECT_FALSE(status.ok());
  EXPECT_EQ(SetOnDisk(dir), kOld);
  std::vector<std::string> kept = KeptNamesIn(dir.path(), "PROD.inx");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(KeptCopiesOfTheSet(dir.path()), 1u);
  for (const std::string& part : {std::string("the old files were kept, but"), kept[0],
                                  std::string("Input/output error"), std::string("next run")}) {
    EXPECT_NE(status.cause.find(part), std::string::npos) << status.cause;
  }
  EXPECT_TRUE(dir.exists(kMarkerName));

  SetRepair repair = Repair();
  EXPECT_TRUE(repair.status.ok()) << repair.status.cause;
  EXPECT_EQ(repair.outcome, SetRepair::Outcome::kRestored);
  EXPECT_EQ(SetOnDisk(dir), kOld);
  EXPECT_EQ(NamesIn(dir.path()), kOnlyTheSet);
}

// A rename failed, and the run was killed while it put the old files back: the next run puts
// them back and tells why the run failed.
TEST(ReplacementSetTest, KilledWhilePuttingBackIsRestoredByTheRepair) {
  ScratchDirectory dir;
  WriteOldSet(dir);
  KillWhilePuttingBack();
  EXPECT_EQ(SetOnDisk(dir), (std::vector<std::string>{kNew[0], kNew[1], kOld[2]}));

  SetRepair repair = Repair();
  EXPECT_TRUE(repair.status.ok()) << repair.status.cause;
  EXPECT_EQ(repair.outcome, SetRepair::Outcome::kRestored);
  EXPECT_NE(repair.cause.find("PROD.inx"), std::string::npos) << repair.cause;
  EXPECT_EQ(SetOnDisk(dir), kOld);
  EXPECT_EQ(NamesIn(dir.path()), kOnlyTheSet);
}

// A kept copy that is no longer the file that was kept (here a link to another file, as a
// neighbour with write access to the directory could leave) is never put back. The new set is
// whole on disk, so it takes the old one's place; when it is not whole either, everything is
// left as it is and the marker stays, and the cause says so.
TEST(ReplacementSetTest, AKeptCopyThatWasSwappedIsNeverPutBack) {
  for (bool new_set_whole : {true, false}) {
    SCOPED_TRACE(new_set_whole ? "the new set is whole" : "a new file is gone too");
    ScratchDirectory dir;
    WriteOldSet(dir);
    dir.write("victim", "victim");
    KillWhilePuttingBack();
    std::vector<std::string> kept = KeptNamesIn(dir.path(), "PROD.dat");
    ASSERT_EQ(kept.size(), 1u);
    std::filesystem::remove(dir.path() / kept[0]);
    std::filesystem::create_symlink(dir.path() / "victim", dir.path() / kept[0]);
    if (!new_set_whole) {
      for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        if (IsTemporaryNameOf(entry.path().filename().string(), "PROD.inx")) {
          std::filesystem::remove(entry.path());
        }
      }
    }

    SetRepair repair = Repair();
    EXPECT_EQ(dir.read("victim"), "victim");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / kept[0])) << "left as it was found";
    if (new_set_whole) {
      EXPECT_TRUE(repair.status.ok()) << repair.status.cause;
      EXPECT_EQ(repair.outcome, SetRepair::Outcome::kCompletedInsteadOfPutBack);
      EXPECT_EQ(repair.file, kept[0]);
      EXPECT_EQ(SetOnDisk(dir), kNew);
      EXPECT_FALSE(dir.exists(kMarkerName));
    } else {
      EXPECT_FALSE(repair.status.ok());
      EXPECT_NE(repair.status.cause.find(kept[0] + " is no longer the copy"), std::string::npos)
          << repair.status.cause;
      EXPECT_NE(repair.status.cause.find("left as they are"), std::string::npos)
          << repair.status.cause;
      EXPECT_EQ(SetOnDisk(dir), (std::vector<std::string>{kNew[0], kNew[1], kOld[2]}));
      EXPECT_TRUE(dir.exists(kMarkerName));
    }
  }
}

// Links planted before the run at the fixed kept names one would guess (".NAME.tovmu-old"),
// and a file of the kept pattern: the run draws names of its own, and a failed run puts the old
// files back without touching any of the planted names or what they point to.
TEST(ReplacementSetTest, NamesPlantedBeforeTheRunAreNeverUsed) {
  ScratchDirectory dir;
  WriteOldSet(dir);
  dir.write("victim", "victim");
  std::set<std::string> planted = {"victim"};
  for (const std::string& name : kNames) {
    std::string link = "." + name + ".tovmu-old";
    std::filesystem::create_symlink(dir.path() / "victim", dir.path() / link);
    planted.insert(link);
  }
  dir.write(".PROD.dat.tovmu-old.AAAAAAAAAA", "planted");
  planted.insert(".PROD.dat.tovmu-old.AAAAAAAAAA");

  FileStatus failed;
  {
    ScopedRenameStep step({{3, RenameAction::kFail}});
    failed = InstallNewSet();
  }
  EXPECT_NE(failed.cause.find("the old files were kept"), std::string::npos) << failed.cause;
  EXPECT_EQ(SetOnDisk(dir), kOld);
  ASSERT_TRUE(InstallNewSet().ok());
  EXPECT_EQ(SetOnDisk(dir), kNew);

  std::set<std::string> expected = kOnlyTheSet;
  expected.insert(planted.begin(), planted.end());
  EXPECT_EQ(NamesIn(dir.path()), expected);
  EXPECT_EQ(dir.read("victim"), "victim");
  EXPECT_EQ(dir.read(".PROD.dat.tovmu-old.AAAAAAAAAA"), "planted");
}

// In a shared sticky directory another user loops over the directory during every run,
// trying to take each kept name (unlink, then a link to a file of its choosing) and planting
// links at the names it can guess. It never wins: no kept name is ever given up, a put-back
// checks what it renames, and the message that the old files were kept is true every time.
TEST(ReplacementSetTest, AnotherUserRacingAtTheKeptNamesNeverWins) {
  if (!testing::CanActAsOtherUsers()) {
    GTEST_SKIP() << "needs root, to run the racer as another user";
  }
  ScratchDirectory dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 01777), 0);
  WriteOldSet(dir);
  dir.write("victim", "victim");
  std::string victim = (dir.path() / "victim").string();
  pid_t racer = testing::StartAs(testing::kNobody, [victim] {
    for (;;) {
      if (::access(".stop", F_OK) == 0) {
        return 0;
      }
      for (const std::string& name : kNames) {
        (void)!::symlink(victim.c_str(), ("." + name + ".tovmu-old").c_str());
      }
      DIR* entries = ::opendir(".");
      if (entries == nullptr) {
        return 1;
      }
      while (const dirent* entry = ::readdir(entries)) {
        std::string name = entry->d_name;
        if (name.find(".tovmu-old.") != std::string::npos) {
          ::unlink(name.c_str());
          (void)!::symlink(victim.c_str(), name.c_str());
        }
      }
      ::closedir(entries);
    }
  });
  ASSERT_GT(racer, 0);
  for (int run = 0; run < 40; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    bool fail = run % 4 != 3;  // mostly runs that put the old files back
    FileStatus status;
    {
      ScopedRenameStep step(fail ? std::vector<testing::RenamePlan>{{3, RenameAction::kFail}}
                                 : std::vector<testing::RenamePlan>{});
      status = InstallNewSet();
    }
    if (fail) {
      ASSERT_NE(status.cause.find("the old files were kept"), std::string::npos) << status.cause;
      ASSERT_EQ(SetOnDisk(dir), kOld);
    } else {
      ASSERT_TRUE(status.ok()) << status.cause;
      ASSERT_EQ(SetOnDisk(dir), kNew);
      WriteOldSet(dir);
    }
    ASSERT_FALSE(dir.exists(kMarkerName));
  }
  dir.write(".stop", "");
  EXPECT_EQ(testing::ExitStatusOf(racer), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / ".PROD.dat.tovmu-old"))
      << "the racer was at work in the directory";
  EXPECT_EQ(dir.read("victim"), "victim");
}

// A marker that a run of root left (killed between its renames) is finished by the owner of
// the directory; one of a third user is refused and left alone.
TEST(ReplacementSetTest, AMarkerOfRootIsFinishedByTheDirectorysOwnerAndOfOthersRefused) {
  if (!testing::CanActAsOtherUsers()) {
    GTEST_SKIP() << "needs root, to run the repair as the directory's owner";
  }
  for (bool third_user : {false, true}) {
    SCOPED_TRACE(third_user ? "marker of a third user" : "marker of root");
    ScratchDirectory dir;
    WriteOldSet(dir);
    for (const std::string& name : kNames) {
      ASSERT_EQ(::chown(name.c_str(), testing::kNobody, testing::kNobody), 0);
    }
    ASSERT_EQ(::chown(dir.path().c_str(), testing::kNobody, testing::kNobody), 0);
    RunKilledChild([] {
      ScopedRenameStep step({{2, RenameAction::kKill}});
      InstallNewSet();
    });
    if (third_user) {
      ASSERT_EQ(::chown(kMarkerName, testing::kNobody - 1, testing::kNobody - 1), 0);
    }
    int outcome = testing::RunAs(testing::kNobody, [third_user] {
      SetRepair repair = Repair();
      if (third_user) {
        return !repair.status.ok() &&
                       repair.status.cause.find("belongs to another user") != std::string::npos &&
                       repair.status.cause.find(kMarkerName) != std::string::npos
                   ? 0
                   : 1;
      }
      return repair.status.ok() && repair.outcome == SetRepair::Outcome::kCompleted ? 0 : 1;
    });
    EXPECT_EQ(outcome, 0);
    if (third_user) {
      EXPECT_EQ(SetOnDisk(dir), (std::vector<std::string>{kNew[0], kOld[1], kOld[2]}));
      EXPECT_TRUE(dir.exists(kMarkerName));
    } else {
      EXPECT_EQ(SetOnDisk(dir), kNew);
      EXPECT_EQ(NamesIn(dir.path()), kOnlyTheSet);
    }
  }
}

// A trusted marker may name only the set's own files under the program's own names: anything
// else is refused with the marker named, and nothing it names is touched. Each case names real
// files with their real identities, so only the names' check stands between them and the
// repair.
TEST(ReplacementSetTest, AMarkerNamingAnythingButItsOwnSetIsRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> parts;  // a file as target, old, temporary, new, kept
  };
  ScratchDirectory dir;
  const std::vector<std::string> kFiles = {"tovrel.cfg",         ".tovrel.cfg.tovmu-new.Ab12Cd",
                                           "TOVREL.TXT",         ".TOVREL.TXT.tovmu-new.Ab12Cd",
                                           "PROD.TXT",           ".PROD.TXT.tovmu-new.Ab12Cd",
                                           "PROD.dat",           ".PROD.dat.tovmu-new.Ab12Cd",
                                           ".PROD.dat.tovmu-old"};
  std::filesystem::create_directory(dir.path() / "sub");
  for (const std::string& name : kFiles) {
    dir.write(name, name);
  }
  dir.write("sub/PROD.dat", "sub");
  dir.write("sub/.PROD.dat.tovmu-new.Ab12Cd", "sub temporary");
  auto id = IdentityOf;
  const Case kCases[] = {
      {"the configuration file",
       {"tovrel.cfg", "", ".tovrel.cfg.tovmu-new.Ab12Cd", id(".tovrel.cfg.tovmu-new.Ab12Cd"), ""}},
      {"the door's text file",
       {"TOVREL.TXT", "", ".TOVREL.TXT.tovmu-new.Ab12Cd", id(".TOVREL.TXT.tovmu-new.Ab12Cd"), ""}},
      {"the data file",
       {"PROD.TXT", "", ".PROD.TXT.tovmu-new.Ab12Cd", id(".PROD.TXT.tovmu-new.Ab12Cd"), ""}},
      {"the data file's temporary",
       {"PROD.dat", "", ".PROD.TXT.tovmu-new.Ab12Cd", id(".PROD.TXT.tovmu-new.Ab12Cd"), ""}},
      {"another directory",
       {"sub/PROD.dat", "", "sub/.PROD.dat.tovmu-new.Ab12Cd", id("sub/.PROD.dat.tovmu-new.Ab12Cd"),
        ""}},
      {"a kept name of no pattern",
       {"PROD.dat", id("tovrel.cfg"), ".PROD.dat.tovmu-new.Ab12Cd",
        id(".PROD.dat.tovmu-new.Ab12Cd"), "tovrel.cfg"}},
      {"the fixed kept name of old",
       {"PROD.dat", id(".PROD.dat.tovmu-old"), ".PROD.dat.tovmu-new.Ab12Cd",
        id(".PROD.dat.tovmu-new.Ab12Cd"), ".PROD.dat.tovmu-old"}},
      {"one target twice",
       {"PROD.dat", "", ".PROD.dat.tovmu-new.Ab12Cd", id(".PROD.dat.tovmu-new.Ab12Cd"), "",
        "prod.DAT", "", ".prod.DAT.tovmu-new.Ab12Cd", id(".PROD.dat.tovmu-new.Ab12Cd"), ""}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    dir.write(kMarkerName, MarkerBytes("installing", c.parts));
    SetRepair repair = Repair();
    EXPECT_FALSE(repair.status.ok());
    EXPECT_NE(repair.status.cause.find(kMarkerName), std::string::npos) << repair.status.cause;
    EXPECT_NE(repair.status.cause.find("left alone"), std::string::npos) << repair.status.cause;
    for (const std::string& name : kFiles) {
      EXPECT_EQ(dir.read(name), name);
    }
    EXPECT_EQ(dir.read("sub/PROD.dat"), "sub");
    EXPECT_TRUE(dir.exists(kMarkerName));
  }
}

// A marker of a gigabyte (sparse, so it costs no disk) is refused without being read; one
// that is a FIFO does not hold the repair; one that is a link is not followed.
TEST(ReplacementSetTest, AMarkerThatCannotBeOneIsRefusedUnread) {
  ScratchDirectory dir;
  WriteOldSet(dir);
  {
    dir.write(kMarkerName, MarkerBytes("installing", {}));
    ASSERT_EQ(::truncate(kMarkerName, off_t{1} << 30), 0);
    SetRepair repair = Repair();
    EXPECT_FALSE(repair.status.ok());
    EXPECT_NE(repair.status.cause.find("1073741824 bytes"), std::string::npos)
        << repair.status.cause;
    std::filesystem::remove(kMarkerName);
  }
  {
    ASSERT_EQ(::mkfifo(kMarkerName, 0644), 0);
    SetRepair repair = Repair();
    EXPECT_FALSE(repair.status.ok());
    EXPECT_NE(repair.status.cause.find("not a marker of this program's own"), std::string::npos)
        << repair.status.cause;
    std::filesystem::remove(kMarkerName);
  }
  {
    dir.write("elsewhere", MarkerBytes("installing", {}));
    std::filesystem::create_symlink("elsewhere", dir.path() / kMarkerName);
    SetRepair repair = Repair();
    EXPECT_FALSE(repair.status.ok());
    EXPECT_NE(repair.status.cause.find("is a link"), std::string::npos) << repair.status.cause;
  }
  EXPECT_EQ(SetOnDisk(dir), kOld);
}

// Each way a run can have stopped is told as it was: a marker cut short while it was written
// (nothing touched), and bytes that are no marker of this program at all (refused).
TEST(ReplacementSetTest, TornAndForeignMarkersAreToldApart) {
  ScratchDirectory dir;
  WriteOldSet(dir);
  std::string whole =
      MarkerBytes("installing", {"PROD.dat", "", ".PROD.dat.tovmu-new.Ab12Cd", "1:2", ""});
  struct Case {
    const char* what;
    std::string bytes;
    SetRepair::Outcome outcome;
    bool refused;
  };
  const Case kCases[] = {
      {"cut in the header", whole.substr(0, 10), SetRepair::Outcome::kTornMarker, false},
      {"cut in the list", whole.substr(0, whole.size() - 8), SetRepair::Outcome::kTornMarker,
       false},
      {"foreign", "hello, world\n", SetRepair::Outcome::kNothingToDo, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    dir.write(kMarkerName, c.bytes);
    SetRepair repair = Repair();
    EXPECT_EQ(repair.status.ok(), !c.refused) << repair.status.cause;
    EXPECT_EQ(repair.outcome, c.outcome);
    EXPECT_EQ(dir.exists(kMarkerName), c.refused);
    EXPECT_EQ(SetOnDisk(dir), kOld);
  }
}

// The look at a marker that --check takes, without the lock and changing nothing: a whole new
// set whose kept copies stayed is told from every marker that leaves the set to be repaired.
TEST(ReplacementSetTest, ALookAtTheMarkerTellsKeptCopiesFromAnInterruptedSet) {
  struct Case {
    const char* what;
    std::function<void(const ScratchDirectory&)> leave;
    SetMarkerFinding finding;
  };
  const Case kCases[] = {
      {"a set installed whole", [](const ScratchDirectory&) { ASSERT_TRUE(InstallNewSet().ok()); },
       SetMarkerFinding::kNone},
      {"a kept copy that could not be removed",
       [](const ScratchDirectory&) {
         ScopedRenameStep step({{2, RenameAction::kFail, EIO}}, testing::StepOf::kRemovals);
         std::string left_over;
         ASSERT_TRUE(InstallNewSet(&left_over).ok());
         ASSERT_NE(left_over, "");
       },
       SetMarkerFinding::kKeptCopiesLeft},
      {"killed between its renames",
       [](const ScratchDirectory&) {
         RunKilledChild([] {
           ScopedRenameStep step({{2, RenameAction::kKill}});
           InstallNewSet();
         });
       },
       SetMarkerFinding::kInterrupted},
      {"killed before its first rename",
       [](const ScratchDirectory&) {
         RunKilledChild([] {
           ScopedRenameStep step({{1, RenameAction::kKill}});
           InstallNewSet();
         });
       },
       SetMarkerFinding::kInterrupted},
      {"killed while putting back", [](const ScratchDirectory&) { KillWhilePuttingBack(); },
       SetMarkerFinding::kInterrupted},
      {"a torn marker",
       [](const ScratchDirectory& d) { d.write(kMarkerName, "tovmu replacement se"); },
       SetMarkerFinding::kInterrupted},
      {"a foreign file at the marker's name",
       [](const ScratchDirectory& d) { d.write(kMarkerName, "hello, world\n"); },
       SetMarkerFinding::kInterrupted},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    WriteOldSet(dir);
    c.leave(dir);
    std::set<std::string> before = NamesIn(dir.path());
    std::vector<std::string> contents = SetOnDisk(dir);
    EXPECT_EQ(LookAtSetMarker("PROD"), c.finding);
    EXPECT_EQ(NamesIn(dir.path()), before) << "nothing changed";
    EXPECT_EQ(SetOnDisk(dir), contents);
  }
}

TEST(ReplacementSetTest, MarkersAreFoundInTheirDirectory) {
  ScratchDirectory dir;
  std::filesystem::create_directory(dir.path() / "Data");
  dir.write(".NEW.tovmu-set", "");
  dir.write("Data/.PROD.tovmu-set", "");
  dir.write("Data/.PROD.tovmu-lock", "");
  dir.write("Data/PROD.dat", "");
  EXPECT_EQ(SetMarkersIn(""), std::vector<std::string>{"NEW"});
  EXPECT_EQ(SetMarkersIn("Data/"), std::vector<std::string>{"Data/PROD"});
  EXPECT_TRUE(HasSetMarker("DATA\\PROD"));
  EXPECT_FALSE(HasSetMarker("PROD"));
}

}  // namespace
}  // namespace tovmu
