// A rename step for the file services (files/replacement_file.h) that fails (EPERM, as on a file
// made immutable) or kills the process at chosen renames, numbered from 1, and renames
// otherwise; the step it replaced comes back when it goes. What it does is counted in the
// process that runs it. Only tests that link the shell include it.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "files/replacement_file.h"

namespace tovmu::testing {

enum class RenameAction { kFail, kKill };

struct RenamePlan {
  int at;
  RenameAction action;
};

class ScopedRenameStep {
 public:
  explicit ScopedRenameStep(std::vector<RenamePlan> plan) {
    previous_ = SetRenameStep([this, plan](const std::string& from, const std::string& to) {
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
      return std::rename(from.c_str(), to.c_str());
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
