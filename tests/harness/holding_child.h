// A second process holding a lock: a forked child that takes it, says through a pipe whether it
// did, and holds it until the object is destroyed. What lock, and how it is taken, is the
// caller's: its body takes the lock and then calls `hold` with whether it was taken.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

namespace tovmu::testing {

class HoldingChild {
 public:
  // Reports whether the lock was taken and returns once the child is told to finish.
  using Hold = std::function<void(bool taken)>;

  // Returns once the child has tried; the lock must have been taken.
  explicit HoldingChild(const std::function<void(const Hold&)>& body) {
    EXPECT_EQ(::pipe(ready_), 0);
    EXPECT_EQ(::pipe(finish_), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      body([this](bool taken) {
        char byte = taken ? 'y' : 'n';
        (void)!::write(ready_[1], &byte, 1);
        (void)!::read(finish_[0], &byte, 1);
      });
      ::_exit(0);
    }
    char byte = 0;
    EXPECT_EQ(::read(ready_[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'y');
  }
  ~HoldingChild() {
    (void)!::write(finish_[1], "x", 1);
    ::waitpid(pid_, nullptr, 0);
    for (int fd : {ready_[0], ready_[1], finish_[0], finish_[1]}) {
      ::close(fd);
    }
  }
  HoldingChild(const HoldingChild&) = delete;
  HoldingChild& operator=(const HoldingChild&) = delete;

  pid_t pid() const { return pid_; }

 private:
  int ready_[2]{};
  int finish_[2]{};
  pid_t pid_ = -1;
};

}  // namespace tovmu::testing
