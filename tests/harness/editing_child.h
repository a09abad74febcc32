// A second copy of the program editing a data file, as the edit lock sees it: a forked child
// that holds the file's edit lock (files/edit_lock.h) until the object is destroyed. For the
// tests of the lock itself and of the edit operation that it refuses.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "files/edit_lock.h"

namespace tovmu::testing {

// A child that takes the edit lock of a data file, says so through a pipe and holds it until
// told.
class EditingChild {
 public:
  explicit EditingChild(const std::string& data_file) {
    EXPECT_EQ(::pipe(ready_), 0);
    EXPECT_EQ(::pipe(finish_), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      EditLock lock;
      char byte = lock.try_lock(data_file) == EditLock::Attempt::kTaken ? 'y' : 'n';
      (void)!::write(ready_[1], &byte, 1);
      (void)!::read(finish_[0], &byte, 1);
      ::_exit(0);
    }
    char byte = 0;
    EXPECT_EQ(::read(ready_[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
  }
  ~EditingChild() {
    (void)!::write(finish_[1], "x", 1);
    ::waitpid(pid_, nullptr, 0);
    for (int fd : {ready_[0], ready_[1], finish_[0], finish_[1]}) {
      ::close(fd);
    }
  }
  EditingChild(const EditingChild&) = delete;
  EditingChild& operator=(const EditingChild&) = delete;

  pid_t pid() const { return pid_; }

 private:
  int ready_[2]{};
  int finish_[2]{};
  pid_t pid_ = -1;
};

}  // namespace tovmu::testing
