// The one open of a lock file that both locks share: what may stand at the lock's name
// instead of a regular file is refused without being opened or followed, and the refusal
// reads alike from either lock. Each attempt runs in a child with a time limit, so an open
// that would wait on a pipe fails the test instead of hanging it.
#include "files/lock_file.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "files/configuration_lock.h"
#include "files/set_lock.h"
#include "harness/forked_child.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::ScratchDirectory;

constexpr const char* kALink = "it is a symbolic link, which is not followed";
constexpr const char* kNotRegular = "it is not a regular file";

struct Plant {
  const char* what;
  std::function<bool(const std::string&)> make;  // false: cannot be made here (a device)
  const char* why;
};

const Plant kPlants[] = {
    {"a link", [](const std::string& at) { return ::symlink("victim", at.c_str()) == 0; }, kALink},
    {"a dangling link to a directory's file",
     [](const std::string& at) { return ::symlink("sub/victim", at.c_str()) == 0; }, kALink},
    {"a pipe", [](const std::string& at) { return ::mkfifo(at.c_str(), 0666) == 0; }, kNotRegular},
    {"a directory", [](const std::string& at) { return ::mkdir(at.c_str(), 0755) == 0; },
     kNotRegular},
    // The null device's numbers; only root may make a device node.
    {"a device",
     [](const std::string& at) { return ::mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
     kNotRegular},
};

TEST(LockFileTest, AnythingButARegularFileIsRefusedUnopened) {
  for (const Plant& plant : kPlants) {
    SCOPED_TRACE(plant.what);
    ScratchDirectory dir;
    std::filesystem::create_directory("sub");
    if (!plant.make(".x.lock")) {
      continue;
    }
    std::string expected = std::string("cannot use the lock file .x.lock: ") + plant.why;
    int refused = testing::RunInChild(
        [&expected] {
          FileStatus failure;
          return OpenLockFile(".x.lock", failure).get() == -1 && failure.cause == expected ? 0 : 1;
        },
        std::nullopt, 5);
    EXPECT_EQ(refused, 0) << (refused == testing::kTimedOut ? "hung" : "");
    EXPECT_FALSE(std::filesystem::exists("victim"));
    EXPECT_FALSE(std::filesystem::exists("sub/victim"));
  }
}

TEST(LockFileTest, ARegularFileIsOpenedAndAMissingOneCreated) {
  ScratchDirectory dir;
  FileStatus failure;
  OwnedDescriptor created = OpenLockFile(".x.lock", failure);
  ASSERT_GE(created.get(), 0) << failure.cause;
  created.reset();
  EXPECT_TRUE(dir.exists(".x.lock"));
  OwnedDescriptor opened = OpenLockFile(".x.lock", failure);
  EXPECT_GE(opened.get(), 0) << failure.cause;
  opened.reset();
  EXPECT_EQ(OpenLockFile("missing/.x.lock", failure).get(), -1);
  EXPECT_EQ(failure.error, error_number::kPathNotFound) << "not 53, which would be passed over";
}

// Both locks open their files this way: the same plant gets the same words from each, the set
// lock adding that nothing was changed.
TEST(LockFileTest, BothLocksRefuseInTheSameWords) {
  for (const Plant& plant : kPlants) {
    SCOPED_TRACE(plant.what);
    ScratchDirectory dir;
    std::filesystem::create_directory("sub");
    dir.write("tovrel.cfg", "x\r\n");
    if (!plant.make(".tovrel.cfg.lock")) {
      continue;
    }
    ASSERT_TRUE(plant.make(".prod.tovmu-lock"));
    std::string why = plant.why;
    int refused = testing::RunInChild(
        [&why] {
          ConfigurationLock configuration;
          SetLock set;
          bool configuration_refused =
              configuration.try_lock("tovrel.cfg") == ConfigurationLock::Attempt::kFailed &&
              configuration.failure().cause == "cannot use the lock file .tovrel.cfg.lock: " + why;
          FileStatus status = set.take("PROD");
          bool set_refused = !status.ok() && status.cause ==
                                                 "cannot use the lock file "
                                                 ".prod.tovmu-lock: " +
                                                     why + "; nothing was changed";
          return configuration_refused && set_refused ? 0 : 1;
        },
        std::nullopt, 5);
    EXPECT_EQ(refused, 0) << (refused == testing::kTimedOut ? "hung" : "");
  }
}

}  // namespace
}  // namespace tovmu
