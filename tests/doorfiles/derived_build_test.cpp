// The index build's core without a screen: every way it can end comes back as an outcome with
// the failure's status, cause and location, nothing thrown, and the old set stays whole
// whenever it does not complete.
#include "doorfiles/derived_build.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "doorfiles/set_times.h"
#include "files/error_location.h"
#include "harness/file_size_limit.h"
#include "harness/product_entry.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::FileSizeLimit;
using testing::ScratchDirectory;

std::string Lines(int count) {
  std::string data;
  for (int i = 1; i <= count; ++i) {
    data += "key" + std::to_string(i / 10) + "abc\r\n";
  }
  return data;
}

PassResult Build() {
  return BuildDerivedSet(DerivedSetNamesOf("PROD"), testing::ProductEntry(), BuildWatch{});
}

std::string DerivedBytes(const ScratchDirectory& dir) {
  return dir.read("PROD.dat") + "|" + dir.read("PROD.idx") + "|" + dir.read("PROD.inx");
}

// The names in the directory that are not the set's own files, its data file or its lock.
std::vector<std::string> Leftovers(const ScratchDirectory& dir) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(dir.path())) {
    std::string name = item.path().filename().string();
    if (name != "PROD.TXT" && name != "PROD.dat" && name != "PROD.idx" && name != "PROD.inx" &&
        !name.ends_with(".tovmu-lock")) {
      names.push_back(name);
    }
  }
  return names;
}

TEST(DerivedBuildTest, ABuildInstallsTheSetAndCountsItsLines) {
  ScratchDirectory dir;
  dir.write("PROD.TXT", Lines(300));
  PassResult built = Build();
  ASSERT_TRUE(built.done()) << built.status.cause;
  EXPECT_EQ(built.lines, 300);
  EXPECT_EQ(dir.read("PROD.dat").size(), 300u * 80);
  EXPECT_EQ(Leftovers(dir), std::vector<std::string>{});
}

// A build leaves its set not stale: dated by its own writes after a data file of the past, and
// no earlier than a data file dated ahead of the clock (a machine whose clock is set wrong).
TEST(DerivedBuildTest, ABuildLeavesItsSetNotStaleWhateverTheDataFilesDate) {
  const std::time_t now = std::time(nullptr);
  for (std::time_t dated : {now - 3600, now + 3600}) {
    ScratchDirectory dir;
    dir.write("PROD.TXT", Lines(30));
    const std::timespec times[2] = {{0, UTIME_OMIT}, {dated, 123}};
    ASSERT_EQ(::utimensat(AT_FDCWD, "PROD.TXT", times, 0), 0);
    ASSERT_TRUE(Build().done());
    SetTimes built = SetTimesOf(DerivedSetNamesOf("PROD"));
    ASSERT_TRUE(built.set && built.data_file);
    EXPECT_FALSE(IsStale(built)) << dated - now;
    if (dated > now) {
      EXPECT_EQ(built.set->tv_sec, dated) << "the set dated as its data file";
      EXPECT_EQ(built.set->tv_nsec, 123);
    } else {
      EXPECT_GE(built.set->tv_sec, now - 1) << "the set dated by its writes";
    }
  }
}

TEST(DerivedBuildTest, EveryWayItEndsUnbuiltComesBackWithCauseAndLocation) {
  struct Case {
    const char* what;
    std::function<void(const ScratchDirectory&)> prepare;
    rlim_t size_limit;  // 0: none
    PassOutcome outcome;
    int location;
    const char* cause_part;  // "" for none
  };
  const Case kCases[] = {
      {"no data file", [](const ScratchDirectory&) { std::filesystem::remove("PROD.TXT"); }, 0,
       PassOutcome::kDataFileMissing, error_location::kNone, ""},
      {"a data file over the limit",
       [](const ScratchDirectory& dir) {
         dir.write("PROD.TXT", std::string(kMaxDataLines + 1, '\n'));
       },
       0, PassOutcome::kTooManyLines, error_location::kNone, ""},
      {"a directory as the data file",
       [](const ScratchDirectory&) {
         std::filesystem::remove("PROD.TXT");
         std::filesystem::create_directory("PROD.TXT");
       },
       0, PassOutcome::kFailed, error_location::kOpenDataFile, "PROD.TXT"},
      {"a directory at the set lock's name",
       [](const ScratchDirectory&) {
         std::filesystem::remove(".prod.tovmu-lock");
         std::filesystem::create_directory(".prod.tovmu-lock");
       },
       0, PassOutcome::kFailed, error_location::kInstallDerivedFiles, "nothing was changed"},
      {"an endless line",
       [](const ScratchDirectory& dir) {
         dir.write("PROD.TXT", std::string(kMaxLineBytes + 1, 'x'));
       },
       0, PassOutcome::kFailed, error_location::kReadDataFile,
       "line 1: longer than 1048576 bytes, the most a line may hold; the old files were kept"},
      {"a full disk", [](const ScratchDirectory& dir) { dir.write("PROD.TXT", Lines(2000)); },
       64 * 1024, PassOutcome::kFailed, error_location::kWriteDerivedFiles,
       "File too large; the old files were kept"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    dir.write("PROD.TXT", Lines(40));
    ASSERT_TRUE(Build().done());
    std::string old = DerivedBytes(dir);
    c.prepare(dir);
    PassResult built;
    if (c.size_limit != 0) {
      FileSizeLimit limit(c.size_limit);
      built = Build();
    } else {
      built = Build();
    }
    EXPECT_EQ(built.outcome, c.outcome);
    EXPECT_EQ(built.location, c.location);
    EXPECT_NE(built.status.cause.find(c.cause_part), std::string::npos) << built.status.cause;
    EXPECT_EQ(DerivedBytes(dir), old);
    EXPECT_EQ(Leftovers(dir), std::vector<std::string>{}) << "no temporary file stays";
  }
}

}  // namespace
}  // namespace tovmu
