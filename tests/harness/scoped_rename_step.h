// A rename step for the file services (files/rename_step.h) that fails (EPERM, as on a file
// made immutable) or kills the process at chosen renames, numbered from 1, and lets the others
// go ahead; the step it replaced comes back when it goes. What it does is counted in the
// process that runs it. Only tests that link the files layer include it.
#pragma once

#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "files/rename_step.h"

namespace tovmu::testing {

enum class RenameAction { kFail, kKill };

struct RenamePlan {
  int at;
  RenameAction action;
};

class ScopedRenameStep {
 public:
  explicit ScopedRenameStep(const std::vector<RenamePlan>& plan) {
    previous_ = SetRenameStep([this, plan](const std::string&, const std::string&) {
      ++calls_;
      for (const RenamePlan& step : plan) {
        if (step.at == calls_) {
          if (step.action == RenameAction::kKill) {
            std::raise(SIGKILL);
          }
          errno = EPERM;
          return -1;
        }
      }
      return 0;
    });
  }
  ~ScopedRenameStep() { SetRenameStep(previous_); }
  ScopedRenameStep(const ScopedRenameStep&) = delete;
  ScopedRenameStep& operator=(const ScopedRenameStep&) = delete;

 private:
  RenameStep previous_;
  int calls_ = 0;
};

}  // namespace tovmu::testing
