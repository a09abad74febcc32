// The configuration lock between real processes: a second process is told the lock is held
// without waiting, and a holder that dies gives the lock back through the kernel.
#include "files/configuration_lock.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "harness/forked_child.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::ScratchDirectory;

// What a try in a child process found, as its exit status.
int AttemptInChild(const char* config_path) {
  pid_t child = ::fork();
  if (child == 0) {
    ConfigurationLock lock;
    ::_exit(static_cast<int>(lock.try_lock(config_path)));
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr int kTaken = static_cast<int>(ConfigurationLock::Attempt::kTaken);
constexpr int kHeld = static_cast<int>(ConfigurationLock::Attempt::kHeldByAnother);

TEST(ConfigurationLockTest, SecondProcessIsToldTheLockIsHeldWithoutWaiting) {
  ScratchDirectory dir;
  dir.write("tovrel.cfg", "x\r\n");
  ConfigurationLock lock;
  ASSERT_EQ(lock.try_lock("tovrel.cfg"), ConfigurationLock::Attempt::kTaken)
      << lock.failure().cause;
  EXPECT_TRUE(lock.held());
  EXPECT_TRUE(dir.exists(".tovrel.cfg.lock"));
  EXPECT_EQ(AttemptInChild("tovrel.cfg"), kHeld);
  EXPECT_EQ(AttemptInChild("TOVREL.CFG"), kHeld) << "the name found ignoring case is one file";
  lock.release();
  EXPECT_FALSE(lock.held());
  EXPECT_EQ(AttemptInChild("tovrel.cfg"), kTaken);
}

// A holder killed with SIGKILL cannot release anything itself; the kernel does.
TEST(ConfigurationLockTest, HolderKilledGivesTheLockBack) {
  ScratchDirectory dir;
  dir.write("tovrel.cfg", "x\r\n");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t holder = ::fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    ConfigurationLock lock;
    char result = lock.try_lock("tovrel.cfg") == ConfigurationLock::Attempt::kTaken ? 'y' : 'n';
    (void)!::write(ready[1], &result, 1);
    ::pause();
    ::_exit(0);
  }
  char result = 0;
  ASSERT_EQ(::read(ready[0], &result, 1), 1);
  ASSERT_EQ(result, 'y');
  ConfigurationLock lock;
  EXPECT_EQ(lock.try_lock("tovrel.cfg"), ConfigurationLock::Attempt::kHeldByAnother);
  EXPECT_FALSE(lock.held());
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(lock.try_lock("tovrel.cfg"), ConfigurationLock::Attempt::kTaken);
}

// Two names of one file share one lock, beside the file itself.
TEST(ConfigurationLockTest, LinkedConfigurationIsLockedBesideItsFile) {
  ScratchDirectory dir;
  std::filesystem::create_directory("door");
  dir.write("door/tovrel.cfg", "x\r\n");
  std::filesystem::create_symlink("door/tovrel.cfg", "mine.cfg");
  EXPECT_EQ(LockPathFor("mine.cfg"), "door/.tovrel.cfg.lock");
  ConfigurationLock lock;
  ASSERT_EQ(lock.try_lock("mine.cfg"), ConfigurationLock::Attempt::kTaken);
  EXPECT_EQ(AttemptInChild("door/tovrel.cfg"), kHeld);
}

TEST(ConfigurationLockTest, LinkPlantedAtTheLockIsNotFollowed) {
  ScratchDirectory dir;
  dir.write("tovrel.cfg", "x\r\n");
  std::filesystem::create_symlink(dir.path() / "victim", ".tovrel.cfg.lock");
  ConfigurationLock lock;
  EXPECT_EQ(lock.try_lock("tovrel.cfg"), ConfigurationLock::Attempt::kFailed);
  EXPECT_EQ(lock.failure().cause,
            "cannot use the lock file .tovrel.cfg.lock: it is a symbolic link, which is not "
            "followed");
  EXPECT_FALSE(dir.exists("victim"));
}

// A pipe at the lock's name held the open until someone wrote to it; a device may do anything
// when opened. Each is refused at once, and the refusal names the lock file. The attempt runs
// in a child with a time limit, so a hang fails the test.
TEST(ConfigurationLockTest, AnythingButARegularFileAtTheLockIsRefusedWithoutWaiting) {
  ScratchDirectory dir;
  dir.write("tovrel.cfg", "x\r\n");
  struct Case {
    const char* what;
    std::function<bool()> make;
  };
  const Case kCases[] = {
      {"pipe", [] { return ::mkfifo(".tovrel.cfg.lock", 0666) == 0; }},
      {"directory", [] { return ::mkdir(".tovrel.cfg.lock", 0755) == 0; }},
      // The null device's numbers; only root may make a device node.
      {"device", [] { return ::mknod(".tovrel.cfg.lock", S_IFCHR | 0666, makedev(1, 3)) == 0; }},
  };
  for (const Case& c : kCases) {
    std::filesystem::remove(".tovrel.cfg.lock");
    if (!c.make()) {
      ASSERT_NE(std::string(c.what), "pipe");
      continue;  // no device without root
    }
    int refused = testing::RunInChild(
        [] {
          ConfigurationLock lock;
          return lock.try_lock("tovrel.cfg") == ConfigurationLock::Attempt::kFailed &&
                         !lock.held() &&
                         lock.failure().cause ==
                             "cannot use the lock file .tovrel.cfg.lock: it is not a regular file"
                     ? 0
                     : 1;
        },
        std::nullopt, 5);
    EXPECT_EQ(refused, 0) << c.what << (refused == testing::kTimedOut ? ": hung" : "");
  }
}

}  // namespace
}  // namespace tovmu
