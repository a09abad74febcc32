// The set lock through the real file system: another process holding it (the wait is bounded
// and the quit check runs meanwhile), and what may stand at the lock's name instead of a file.
#include "files/set_lock.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "harness/holding_child.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using namespace std::chrono_literals;
using testing::ScratchDirectory;

// A child that takes the lock of PROD and holds it until the object is destroyed.
class SetLockHolder : public testing::HoldingChild {
 public:
  SetLockHolder()
      : testing::HoldingChild([](const Hold& hold) {
          SetLock lock;
          hold(lock.take("PROD", {}, 0ms).ok());
        }) {}
};

TEST(SetLockTest, TakenBesideTheSetsMarkerAndGivenBack) {
  ScratchDirectory dir;
  std::filesystem::create_directory("Data");
  SetLock lock;
  ASSERT_TRUE(lock.take("DATA\\PROD").ok());
  EXPECT_TRUE(lock.held());
  EXPECT_EQ(lock.base(), "DATA/PROD");
  EXPECT_EQ(lock.path(), "Data/.prod.tovmu-lock");
  EXPECT_TRUE(std::filesystem::is_regular_file("Data/.prod.tovmu-lock"));
  lock.release();
  EXPECT_FALSE(lock.held());
}

// Held by another process: the wait ends after its bound with a refusal that names the lock,
// the quit check running between the looks; once the holder has gone the lock is free.
TEST(SetLockTest, AHeldLockIsWaitedForABoundedTime) {
  ScratchDirectory dir;
  int looks = 0;
  {
    SetLockHolder holder;
    SetLock lock;
    FileStatus status = lock.take(
        "PROD", [&looks] { ++looks; }, 200ms);
    EXPECT_FALSE(status.ok());
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(status.cause,
              "cannot lock .prod.tovmu-lock: another copy of tovmu held it for 1 second; "
              "nothing was changed");
    EXPECT_GT(looks, 3);
    auto quit = [] { throw std::runtime_error("quit"); };
    EXPECT_THROW(lock.take("PROD", quit, 10s), std::runtime_error)
        << "a quit while waiting ends the wait at once";
  }
  SetLock lock;
  EXPECT_TRUE(lock.take("PROD", {}, 0ms).ok()) << "free again once the holder has gone";
}

// Names are found ignoring case, so "prod" and "PROD" are one set's files, and one lock.
TEST(SetLockTest, TwoSpellingsOfOneNameShareTheLock) {
  ScratchDirectory dir;
  SetLockHolder holder;
  SetLock lock;
  EXPECT_FALSE(lock.take("Prod", {}, 0ms).ok());
  EXPECT_FALSE(lock.take("prod", {}, 0ms).ok());
  EXPECT_TRUE(lock.take("OTHER", {}, 0ms).ok());
}

// A FIFO at the lock's name must not hang the program, a link must not be followed (nor its
// target created), a directory is no lock file: each is refused at once.
TEST(SetLockTest, AnythingButARegularFileAtTheLockIsRefusedAtOnce) {
  struct Case {
    const char* what;
    void (*plant)();
    const char* cause_part;
  };
  const Case kCases[] = {
      {"a FIFO", [] { ASSERT_EQ(::mkfifo(".prod.tovmu-lock", 0644), 0); },
       "it is not a regular file"},
      {"a link", [] { std::filesystem::create_symlink("elsewhere", ".prod.tovmu-lock"); },
       ".prod.tovmu-lock"},
      {"a directory", [] { std::filesystem::create_directory(".prod.tovmu-lock"); },
       ".prod.tovmu-lock"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    c.plant();
    SetLock lock;
    auto started = std::chrono::steady_clock::now();
    FileStatus status = lock.take("PROD", {}, 10s);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << "refused, not waited on";
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.cause.find(c.cause_part), std::string::npos) << status.cause;
    EXPECT_NE(status.cause.find("nothing was changed"), std::string::npos) << status.cause;
    EXPECT_FALSE(std::filesystem::exists("elsewhere"));
  }
}

}  // namespace
}  // namespace tovmu
