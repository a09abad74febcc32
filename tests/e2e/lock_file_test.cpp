// A pipe at the configuration lock's name, as a hostile neighbour may make one: the real
// program neither hangs at its start nor in --reindex, refuses each operation with a message,
// and still answers F1 and ending signals as everywhere else.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>

#include "harness/batch_fixture.h"
#include "harness/redirected_run.h"
#include "pty_terminal.h"
#include "terminal_checks.h"

namespace tovmu::e2e {
namespace {

constexpr const char* kPressAKey = "Press a key to begin";
constexpr const char* kMenuPrompt = "Select [1-5]? ";
constexpr const char* kCannotLock =
    "The configuration file cannot be locked, so nothing was changed:";

class PipeAtTheLock : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteBatchFiles(dir_, testing::BatchDatabases(), 20);
    ASSERT_EQ(::mkfifo(".t.cfg.lock", 0666), 0);
    before_ = testing::FilesIn(dir_);
  }

  PtyTerminal& start_at_menu() {
    std::string config = (dir_.path() / "t.cfg").string();
    terminal_ = std::make_unique<PtyTerminal>(std::vector<std::string>{TOVMU_BINARY, config});
    EXPECT_TRUE(terminal_->wait_for_text(12, 27, kPressAKey)) << terminal_->row(12);
    terminal_->send(" ");
    EXPECT_TRUE(terminal_->wait_for_text(11, 10, kMenuPrompt)) << "the start-up hung";
    return *terminal_;
  }

  testing::ScratchDirectory dir_;
  std::vector<std::string> before_;
  std::unique_ptr<PtyTerminal> terminal_;
};

TEST_F(PipeAtTheLock, ReindexRefusesWithoutWaiting) {
  testing::RedirectedOutcome run = testing::RunRedirected(TOVMU_BINARY, {"--reindex", "t.cfg"},
                                                          {.limit = std::chrono::seconds(10)});
  EXPECT_FALSE(run.timed_out) << "--reindex hung on the pipe";
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "tovmu: cannot use the lock file .t.cfg.lock: it is not a regular file; nothing was "
            "rebuilt\n");
  EXPECT_EQ(testing::FilesIn(dir_), before_);
}

TEST_F(PipeAtTheLock, InteractiveOperationIsRefusedAndSigtermEndsTheWait) {
  PtyTerminal& terminal = start_at_menu();
  terminal.send("1\r");
  ASSERT_TRUE(terminal.wait_for_text(10, 1, kCannotLock)) << terminal.row(10);
  // The cause is printed after the first row; the display may show the screen in between.
  EXPECT_TRUE(terminal.wait_for_text(11, 1, "cannot use the lock file ")) << terminal.row(11);
  terminal.signal(SIGTERM);
  EXPECT_EQ(terminal.wait_exit(), 128 + SIGTERM);
  ExpectTerminalRestored(terminal);
  EXPECT_EQ(testing::FilesIn(dir_), before_);
}

TEST_F(PipeAtTheLock, F1StillQuits) {
  PtyTerminal& terminal = start_at_menu();
  terminal.send("\x1BOP");
  EXPECT_EQ(terminal.wait_exit(), 0);
  ExpectTerminalRestored(terminal);
}

}  // namespace
}  // namespace tovmu::e2e
