// The steps in place are process-wide, as the changes they stand before are.
#include "files/rename_step.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <utility>

namespace tovmu {
namespace {

// Each value is an index into the array in StepInPlace, so a fifth kind of change needs a fifth
// element there.
enum class Change { kRename, kLink, kRemoval, kSync };

// Returns a reference so that the setters can exchange the step itself; nothing locks it, so a
// step is changed only while no other thread goes through one.
RenameStep& StepInPlace(Change change) {
  static RenameStep steps[4];
  return steps[static_cast<int>(change)];
}

// An empty step counts as consent; any result but 0 stops the change, with errno left as the step
// set it.
bool StepLetsItGo(Change change, const std::string& from, const std::string& to) {
  const RenameStep& step = StepInPlace(change);
  return !step || step(from, to) == 0;
}

}  // namespace

RenameStep SetRenameStep(RenameStep step) {
  return std::exchange(StepInPlace(Change::kRename), std::move(step));
}

RenameStep SetLinkStep(RenameStep step) {
  return std::exchange(StepInPlace(Change::kLink), std::move(step));
}

RenameStep SetRemovalStep(RenameStep step) {
  return std::exchange(StepInPlace(Change::kRemoval), std::move(step));
}

RenameStep SetSyncStep(RenameStep step) {
  return std::exchange(StepInPlace(Change::kSync), std::move(step));
}

int RenameThroughStep(const std::string& from, const std::string& to) {
  if (!StepLetsItGo(Change::kRename, from, to)) {
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
}

// Shares the rename step, which cannot tell from its two names which rename follows.
int RenameWithoutReplacingThroughStep(const std::string& from, const std::string& to) {
  if (!StepLetsItGo(Change::kRename, from, to)) {
    return -1;
  }
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

int LinkThroughStep(const std::string& from, const std::string& to) {
  if (!StepLetsItGo(Change::kLink, from, to)) {
    return -1;
  }
  // Flags of 0 leave out AT_SYMLINK_FOLLOW, so a symbolic link at `from` is itself linked.
  return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0);
}

int RemoveThroughStep(const std::string& path) {
  if (!StepLetsItGo(Change::kRemoval, path, std::string())) {
    return -1;
  }
  return ::unlink(path.c_str());
}

// `path` only informs the step; what is synced is `fd`.
int SyncThroughStep(int fd, const std::string& path, bool data_only) {
  if (!StepLetsItGo(Change::kSync, path, std::string())) {
    return -1;
  }
  return data_only ? ::fdatasync(fd) : ::fsync(fd);
}

}  // namespace tovmu
