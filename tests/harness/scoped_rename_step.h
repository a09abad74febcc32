// A rename step for the file services (files/rename_step.h) that fails (EPERM, as on a file
// made immutable, or the error the plan names: EIO, as on a failing disk) or kills the process
// at chosen renames, numbered from 1, and lets the others go ahead; the step it replaced comes
// back when it goes. What it does is counted in the process that runs it, across its threads
// (a rebuild of several sets side by side counts the renames of all of them). The same for a
// set's links, removals or syncs, when it is put in place of their step. Only tests that link
// the files layer include it.
#pragma once

#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "files/rename_step.h"

namespace tovmu::testing {

enum class RenameAction { kFail, kKill };

// Which of the file services' steps the plan stands in for.
enum class StepOf { kRenames, kLinks, kRemovals, kSyncs };

struct RenamePlan {
  int at;
  RenameAction action;
  int error = EPERM;  // kFail: the errno the step fails with
};

class ScopedRenameStep {
 public:
  explicit ScopedRenameStep(const std::vector<RenamePlan>& plan, StepOf of = StepOf::kRenames)
      : set_(of == StepOf::kRenames    ? &SetRenameStep
             : of == StepOf::kLinks    ? &SetLinkStep
             : of == StepOf::kRemovals ? &SetRemovalStep
                                       : &SetSyncStep) {
    previous_ = set_([this, plan](const std::string&, const std::string&) {
      const int call = ++calls_;
      for (const RenamePlan& step : plan) {
        if (step.at == call) {
          if (step.action == RenameAction::kKill) {
            std::raise(SIGKILL);
          }
          errno = step.error;
          return -1;
        }
      }
      return 0;
    });
  }
  ~ScopedRenameStep() { set_(previous_); }
  ScopedRenameStep(const ScopedRenameStep&) = delete;
  ScopedRenameStep& operator=(const ScopedRenameStep&) = delete;

 private:
  RenameStep (*set_)(RenameStep);
  RenameStep previous_;
  std::atomic<int> calls_{0};
};

}  // namespace tovmu::testing
