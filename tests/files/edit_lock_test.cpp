// The edit lock through the real file system: every way of naming one data file reaches one
// lock (spellings, directories, links), another process holding it is named, and what stands
// at the lock's name instead of a lock file is refused.
#include "files/edit_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness/editing_child.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::EditingChild;
using testing::ScratchDirectory;

TEST(EditLockTest, TakenBesideTheDataFileAndGivenBack) {
  ScratchDirectory dir;
  std::filesystem::create_directory("Data");
  dir.write("Data/PROD.TXT", "x\r\n");
  EditLock lock;
  ASSERT_EQ(lock.try_lock("DATA\\PROD.TXT"), EditLock::Attempt::kTaken);
  EXPECT_TRUE(lock.held());
  EXPECT_EQ(lock.path(), "Data/.prod.txt.tovmu-edit");
  EXPECT_TRUE(std::filesystem::is_regular_file("Data/.prod.txt.tovmu-edit"));
  lock.release();
  EXPECT_FALSE(lock.held());
  EditLock again;
  EXPECT_EQ(again.try_lock("Data/PROD.TXT"), EditLock::Attempt::kTaken) << "given back";
}

// One data file, named as two configurations may name it: each spelling finds the lock that
// the first one took, and says which process holds it (here this one, through another lock).
// Another file's lock is free.
TEST(EditLockTest, EveryNameOfOneDataFileReachesOneLock) {
  struct Case {
    const char* first;
    const char* second;
    bool shared;
  };
  const Case kCases[] = {
      {"Data/PROD.TXT", "Data/PROD.TXT", true},
      {"Data/PROD.TXT", "data\\prod.txt", true},
      {"DATA\\Prod.Txt", "Data/../Data/PROD.TXT", true},
      {"Data/PROD.TXT", "Through/PROD.TXT", true},  // a link to the directory
      {"Data/PROD.TXT", "Alias.txt", true},         // a link to the data file
      {"Data/NEW.TXT", "data\\new.txt", true},      // a file not created yet
      {"Data/PROD.TXT", "Data/OTHER.TXT", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.first) + " then " + c.second);
    ScratchDirectory dir;
    std::filesystem::create_directory("Data");
    dir.write("Data/PROD.TXT", "x\r\n");
    dir.write("Data/OTHER.TXT", "y\r\n");
    std::filesystem::create_directory_symlink("Data", "Through");
    std::filesystem::create_symlink("Data/PROD.TXT", "Alias.txt");
    EditLock first;
    ASSERT_EQ(first.try_lock(c.first), EditLock::Attempt::kTaken);
    EditLock second;
    if (!c.shared) {
      EXPECT_EQ(second.try_lock(c.second), EditLock::Attempt::kTaken);
      continue;
    }
    EXPECT_EQ(second.try_lock(c.second), EditLock::Attempt::kHeldByAnother);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.holder(), ::getpid());
  }
}

// Held by another process: refused at once, with that process named; free once it has gone.
TEST(EditLockTest, AnotherProcessHoldingTheLockIsNamed) {
  ScratchDirectory dir;
  dir.write("PROD.TXT", "x\r\n");
  pid_t holder = 0;
  {
    EditingChild child("PROD.TXT");
    holder = child.pid();
    EditLock lock;
    EXPECT_EQ(lock.try_lock("prod.txt"), EditLock::Attempt::kHeldByAnother);
    EXPECT_EQ(lock.holder(), holder);
    EXPECT_NE(lock.holder(), ::getpid());
  }
  EditLock lock;
  EXPECT_EQ(lock.try_lock("PROD.TXT"), EditLock::Attempt::kTaken);
  EXPECT_EQ(lock.holder(), 0);
}

// A link or a directory at the lock's name is refused, never followed; a directory that is not
// there is 76, which the edit operation tells apart.
TEST(EditLockTest, WhatCannotBeLockedIsAFailureThatSaysWhy) {
  struct Case {
    const char* what;
    const char* data_file;
    void (*plant)();
    int error;
    const char* cause_part;
  };
  const Case kCases[] = {
      {"a link", "PROD.TXT",
       [] { std::filesystem::create_symlink("elsewhere", ".prod.txt.tovmu-edit"); },
       error_number::kPathFileAccess, "it is a symbolic link, which is not followed"},
      {"a directory", "PROD.TXT", [] { std::filesystem::create_directory(".prod.txt.tovmu-edit"); },
       error_number::kPathFileAccess, "it is not a regular file"},
      {"no directory", "NODIR\\PROD.TXT", [] {}, error_number::kPathNotFound,
       "NODIR/.prod.txt.tovmu-edit"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    c.plant();
    EditLock lock;
    EXPECT_EQ(lock.try_lock(c.data_file), EditLock::Attempt::kFailed);
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(lock.failure().error, c.error);
    EXPECT_NE(lock.failure().cause.find(c.cause_part), std::string::npos) << lock.failure().cause;
    EXPECT_FALSE(std::filesystem::exists("elsewhere"));
  }
}

TEST(EditLockTest, AFileThatNobodyLocksHasNoHolder) {
  ScratchDirectory dir;
  dir.write("free", "");
  int fd = ::open("free", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(FlockHolderOf(fd), 0);
  ::close(fd);
}

}  // namespace
}  // namespace tovmu
