// The recovery copy's file: what it holds comes back exactly, it is private and written under
// the program's names, and a copy that is damaged, too large or not a regular file of the
// running user's is refused with its name, unread, and nothing on disk changes.
#include "doorfiles/recovery_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "harness/directory_listing.h"
#include "harness/other_user.h"
#include "harness/scoped_rename_step.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::NamesIn;
using testing::ScratchDirectory;

constexpr const char* kData = "PROD.TXT";
constexpr const char* kCopy = ".PROD.TXT.tovmu-recover";

LineArray LinesOf(const std::vector<std::string>& texts, int capacity) {
  LineArray lines(capacity);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    lines[static_cast<int>(i) + 1] = texts[i];
  }
  return lines;
}

class RecoveryCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write(kData, "abc\r\n");
    SetDirectoryOf(kData, origin_);
    origin_.configuration = "t.cfg";
    origin_.database_name = "PROD";
    origin_.loaded = DataFileIdentity(kData);
  }

  // A copy as the editor would write it, for the damaged copies to start from.
  std::string WrittenCopy() {
    LineArray lines = LinesOf({"one", "two"}, 5);
    EXPECT_TRUE(WriteRecoveryCopy(kData, origin_, lines, {}).ok());
    return dir_.read(kCopy);
  }

  ScratchDirectory dir_;
  RecoveryOrigin origin_;
};

TEST_F(RecoveryCopyTest, WhatIsWrittenIsReadBackExactlyFromAPrivateFile) {
  // Any byte may stand in a line: a CR or LF put in with Ctrl-P, a NUL, code page 437 letters.
  std::vector<std::string> texts = {"first", "", std::string("a\r\nb\0c", 6), "\x81\xFE",
                                    std::string(300, 'x')};
  LineArray lines = LinesOf(texts, 120);
  LinesPastTheEditor past{"past one\npast two\n", 2};
  ASSERT_TRUE(WriteRecoveryCopy(kData, origin_, lines, past).ok());

  EXPECT_EQ(NamesIn(dir_.path()), (std::set<std::string>{kData, kCopy}))
      << "no temporary left behind";
  struct stat info {};
  ASSERT_EQ(::lstat(kCopy, &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_uid, ::geteuid());

  CopyReading reading = ReadRecoveryCopy(kData);
  ASSERT_EQ(reading.finding, CopyFinding::kFound) << reading.cause;
  const RecoveryCopy& copy = reading.copy;
  EXPECT_EQ(copy.origin.data_file, kData);
  EXPECT_EQ(copy.origin.configuration, "t.cfg");
  EXPECT_EQ(copy.origin.database_name, "PROD");
  EXPECT_EQ(copy.origin.loaded, origin_.loaded);
  EXPECT_EQ(copy.origin.copied.tv_sec, origin_.copied.tv_sec);
  EXPECT_EQ(copy.origin.copied.tv_nsec, origin_.copied.tv_nsec);
  ASSERT_EQ(copy.text.lines.capacity(), 120);
  for (int k = 1; k <= 120; ++k) {
    std::string expected = k <= static_cast<int>(texts.size()) ? texts[k - 1] : "";
    EXPECT_EQ(copy.text.lines[k], expected) << "line " << k;
  }
  EXPECT_EQ(copy.text.past_editor.text, past.text);
  EXPECT_EQ(copy.text.past_editor.count, 2);
  EXPECT_TRUE(CopyBelongsTo(copy.origin, kData));
  EXPECT_EQ(dir_.read(kData), "abc\r\n");
}

TEST_F(RecoveryCopyTest, ACopyOfAFileThatDidNotExistSaysSo) {
  origin_.loaded = DataFileIdentity("NEW.TXT");
  ASSERT_TRUE(WriteRecoveryCopy("NEW.TXT", origin_, LinesOf({"x"}, 99), {}).ok());
  CopyReading reading = ReadRecoveryCopy("NEW.TXT");
  ASSERT_EQ(reading.finding, CopyFinding::kFound) << reading.cause;
  EXPECT_FALSE(reading.copy.origin.loaded.has_value());
}

TEST_F(RecoveryCopyTest, AWriteReplacesTheOldCopyAndRemoveTakesItAway) {
  ASSERT_TRUE(WriteRecoveryCopy(kData, origin_, LinesOf({"old"}, 3), {}).ok());
  ASSERT_TRUE(WriteRecoveryCopy(kData, origin_, LinesOf({"new"}, 3), {}).ok());
  CopyReading reading = ReadRecoveryCopy(kData);
  ASSERT_EQ(reading.finding, CopyFinding::kFound);
  EXPECT_EQ(reading.copy.text.lines[1], "new");
  EXPECT_TRUE(RemoveRecoveryCopy(kData));
  EXPECT_EQ(ReadRecoveryCopy(kData).finding, CopyFinding::kNone);
  EXPECT_FALSE(RemoveRecoveryCopy(kData)) << "nothing left to remove";
  EXPECT_EQ(NamesIn(dir_.path()), (std::set<std::string>{kData}));
}

// A run killed while it writes a copy, just before the new one is renamed into place: the old
// copy is there whole, never a part of the new one; the temporary it left goes with the next
// copy written.
TEST_F(RecoveryCopyTest, AKillDuringAWriteLeavesTheOldCopyWhole) {
  ASSERT_TRUE(WriteRecoveryCopy(kData, origin_, LinesOf({"old"}, 3), {}).ok());
  pid_t child = ::fork();
  if (child == 0) {
    testing::ScopedRenameStep kill_at_rename({{1, testing::RenameAction::kKill}});
    WriteRecoveryCopy(kData, origin_, LinesOf({"new", std::string(100000, 'n')}, 3), {});
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  CopyReading reading = ReadRecoveryCopy(kData);
  ASSERT_EQ(reading.finding, CopyFinding::kFound) << reading.cause;
  EXPECT_EQ(reading.copy.text.lines[1], "old");
  EXPECT_EQ(NamesIn(dir_.path()).size(), 3u) << "the data file, the copy and a temporary";

  ASSERT_TRUE(WriteRecoveryCopy(kData, origin_, LinesOf({"newer"}, 3), {}).ok());
  EXPECT_EQ(NamesIn(dir_.path()), (std::set<std::string>{kData, kCopy}));
  EXPECT_EQ(ReadRecoveryCopy(kData).copy.text.lines[1], "newer");
}

// Each damaged copy is refused, its cause naming the copy, and the copy and the data file are
// left exactly as they were.
TEST_F(RecoveryCopyTest, DamagedCopiesAreRefusedByName) {
  const std::string good = WrittenCopy();
  auto replaced = [&good](std::string_view from, std::string_view to) {
    std::string bytes = good;
    std::size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return bytes.replace(at, from.size(), to);
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"empty", ""},
      {"another header", replaced("tovmu recovery copy 1", "tovmu recovery copy 9")},
      {"cut in the header", good.substr(0, 10)},
      {"cut in the lines", good.substr(0, good.find("two") + 1)},
      {"cut before the end", good.substr(0, good.size() - 4)},
      {"bytes after the end", good + "x"},
      {"a line longer than the file", replaced("3:two", "9:two")},
      {"more lines than the capacity", replaced("lines 2", "lines 6")},
      {"a capacity past the editor", replaced("capacity 5", "capacity 40000")},
      {"a number with a leading zero", replaced("capacity 5", "capacity 05")},
      {"a negative number", replaced("capacity 5", "capacity -5")},
      {"a number too large", replaced("capacity 5", "capacity 99999999999999999999999")},
      {"a time out of range", replaced("copied ", "copied 1 1000000000\nx")},
      {"a data file name with a directory",
       replaced("data-file 8:PROD.TXT", "data-file 8:a/OD.TXT")},
      {"past lines without their count", replaced("past 0 0:", "past 2 0:")},
  };
  for (const Case& c : cases) {
    dir_.write(kCopy, c.bytes);
    CopyReading reading = ReadRecoveryCopy(kData);
    EXPECT_EQ(reading.finding, CopyFinding::kRefused) << c.what;
    EXPECT_NE(reading.cause.find(kCopy), std::string::npos) << c.what << ": " << reading.cause;
    EXPECT_EQ(dir_.read(kCopy), c.bytes) << c.what;
    EXPECT_EQ(dir_.read(kData), "abc\r\n") << c.what;
  }
}

// What is not a regular file of the running user's is never read, and a write of a new copy
// neither writes through it nor hands the new copy to another user.
TEST_F(RecoveryCopyTest, ALinkAFifoADirectoryAndAHugeFileAreRefusedUnread) {
  dir_.write("secret", "root's own\n");
  struct Case {
    const char* what;
    std::function<void()> make;
    bool write_allowed;  // a new copy may replace it
  };
  const std::vector<Case> cases = {
      {"a link", [] { EXPECT_EQ(::symlink("secret", kCopy), 0); }, true},
      {"a FIFO", [] { EXPECT_EQ(::mkfifo(kCopy, 0600), 0); }, false},
      {"a directory", [] { std::filesystem::create_directory(kCopy); }, false},
      {"a huge file",
       [] {
         std::FILE* f = std::fopen(kCopy, "w");
         EXPECT_EQ(::ftruncate(::fileno(f), kMaxRecoveryCopyBytes + 1), 0);
         std::fclose(f);
       },
       true},
  };
  for (const Case& c : cases) {
    c.make();
    CopyReading reading = ReadRecoveryCopy(kData);
    EXPECT_EQ(reading.finding, CopyFinding::kRefused) << c.what;
    EXPECT_NE(reading.cause.find(kCopy), std::string::npos) << c.what << ": " << reading.cause;
    EXPECT_EQ(WriteRecoveryCopy(kData, origin_, LinesOf({"x"}, 2), {}).ok(), c.write_allowed)
        << c.what;
    EXPECT_EQ(dir_.read("secret"), "root's own\n") << c.what;
    EXPECT_EQ(dir_.read(kData), "abc\r\n") << c.what;
    std::filesystem::remove_all(kCopy);
  }
}

TEST_F(RecoveryCopyTest, AnotherUsersCopyIsNeitherReadNorReplacedNorRemoved) {
  if (!testing::CanActAsOtherUsers()) {
    GTEST_SKIP() << "needs root to make a file of another user";
  }
  const std::string theirs = WrittenCopy();
  ASSERT_EQ(::chown(kCopy, testing::kNobody, testing::kNobody), 0);
  CopyReading reading = ReadRecoveryCopy(kData);
  EXPECT_EQ(reading.finding, CopyFinding::kRefused);
  EXPECT_NE(reading.cause.find("another user"), std::string::npos) << reading.cause;
  EXPECT_FALSE(WriteRecoveryCopy(kData, origin_, LinesOf({"x"}, 2), {}).ok());
  EXPECT_FALSE(RemoveRecoveryCopy(kData));
  struct stat info {};
  ASSERT_EQ(::lstat(kCopy, &info), 0);
  EXPECT_EQ(info.st_uid, testing::kNobody);
  EXPECT_EQ(dir_.read(kCopy), theirs);
}

// A copy carried to another data file's name, or into another directory, is not this file's.
TEST_F(RecoveryCopyTest, ACopyBelongsOnlyToItsOwnFileInItsOwnDirectory) {
  const std::string copy = WrittenCopy();
  dir_.write(".OTHER.TXT.tovmu-recover", copy);
  dir_.write("OTHER.TXT", "abc\r\n");
  CopyReading other = ReadRecoveryCopy("OTHER.TXT");
  ASSERT_EQ(other.finding, CopyFinding::kFound);
  EXPECT_FALSE(CopyBelongsTo(other.copy.origin, "OTHER.TXT"));

  std::filesystem::create_directory("elsewhere");
  dir_.write("elsewhere/PROD.TXT", "abc\r\n");
  dir_.write("elsewhere/.PROD.TXT.tovmu-recover", copy);
  CopyReading moved = ReadRecoveryCopy("elsewhere/PROD.TXT");
  ASSERT_EQ(moved.finding, CopyFinding::kFound);
  EXPECT_FALSE(CopyBelongsTo(moved.copy.origin, "elsewhere/PROD.TXT"));
  EXPECT_TRUE(CopyBelongsTo(moved.copy.origin, kData));
}

}  // namespace
}  // namespace tovmu
