// The last guard of --timeout, in a child process: a run that does not stop by itself is ended
// by the watch once the limit and its grace are past, with the prepared report and status; a
// run that ends in time is never touched, and nothing is written for it.
#include "app/deadline_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "harness/forked_child.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::ScratchDirectory;

// In a child: standard output and error to files of the scratch directory, then `body`.
int InChildWithOutput(const std::function<int()>& body) {
  return testing::RunInChild([&body] {
    int out = ::open("out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open("err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) {
      return 125;
    }
    return body();
  });
}

TEST(DeadlineWatchTest, ARunStuckPastItsLimitIsEndedWithThePreparedReport) {
  ScratchDirectory dir;
  auto started = std::chrono::steady_clock::now();
  int status = InChildWithOutput([] {
    DeadlineWatch watch(std::chrono::seconds(0), "TOVMU UNKNOWN - late\n", "tovmu: late\n", 3);
    std::this_thread::sleep_for(std::chrono::seconds(15));  // a read that never returns
    return 0;
  });
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(status, 3);
  EXPECT_EQ(dir.read("out"), "TOVMU UNKNOWN - late\n");
  EXPECT_EQ(dir.read("err"), "tovmu: late\n");
  EXPECT_GE(took, kDeadlineGrace);
  EXPECT_LT(took, std::chrono::seconds(10)) << "ended by the watch, not by the sleep";
}

TEST(DeadlineWatchTest, ARunThatEndsInTimeIsLeftAlone) {
  ScratchDirectory dir;
  auto started = std::chrono::steady_clock::now();
  int status = InChildWithOutput([] {
    { DeadlineWatch watch(std::chrono::seconds(60), "late\n", "late\n", 3); }
    return 7;
  });
  EXPECT_EQ(status, 7);
  EXPECT_EQ(dir.read("out"), "");
  EXPECT_EQ(dir.read("err"), "");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5))
      << "the watch stops at once when the run ends";
}

}  // namespace
}  // namespace tovmu
