// The step in place is process-wide, as the renames it stands before are.
#include "files/rename_step.h"

#include <fcntl.h>
#include <stdio.h>

#include <utility>

namespace tovmu {
namespace {

RenameStep& StepInPlace() {
  static RenameStep step;
  return step;
}

bool StepLetsItGo(const std::string& from, const std::string& to) {
  const RenameStep& step = StepInPlace();
  return !step || step(from, to) == 0;
}

}  // namespace

RenameStep SetRenameStep(RenameStep step) {
  return std::exchange(StepInPlace(), std::move(step));
}

int RenameThroughStep(const std::string& from, const std::string& to) {
  if (!StepLetsItGo(from, to)) {
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
}

int RenameWithoutReplacingThroughStep(const std::string& from, const std::string& to) {
  if (!StepLetsItGo(from, to)) {
    return -1;
  }
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

}  // namespace tovmu
