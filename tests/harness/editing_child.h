// A second copy of the program editing a data file, as the edit lock sees it: a forked child
// that holds the file's edit lock (files/edit_lock.h) until the object is destroyed. For the
// tests of the lock itself and of the edit operation that it refuses.
#pragma once

#include <sys/types.h>

#include <string>

#include "files/edit_lock.h"
#include "harness/holding_child.h"

namespace tovmu::testing {

class EditingChild {
 public:
  explicit EditingChild(const std::string& data_file)
      : child_([&data_file](const HoldingChild::Hold& hold) {
          EditLock lock;
          hold(lock.try_lock(data_file) == EditLock::Attempt::kTaken);
        }) {}

  pid_t pid() const { return child_.pid(); }

 private:
  HoldingChild child_;
};

}  // namespace tovmu::testing
