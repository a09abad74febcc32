// A set's staleness from its files' times: the data file against the oldest of the three
// derived files, to the nanosecond (two saves within one second told apart), a missing file
// making nothing stale, names found as the reader finds them (any case), and the time's words.
#include "doorfiles/set_times.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::ScratchDirectory;

void Stamp(const std::string& name, std::timespec time) {
  const std::timespec times[2] = {{0, UTIME_OMIT}, time};
  ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0) << name;
}

constexpr std::time_t kSecond = 1780000000;

TEST(SetTimesTest, TheDataFileAgainstTheOldestOfTheSetToTheNanosecond) {
  struct Case {
    const char* what;
    long data_ns;                 // the data file's time, in nanoseconds after kSecond
    long dat_ns, idx_ns, inx_ns;  // the derived files'
    bool stale;
  };
  const Case kCases[] = {
      {"saved before the build", 0, 10, 20, 30, false},
      {"the same instant as the oldest file", 10, 10, 20, 30, false},
      {"a nanosecond after the oldest file", 11, 10, 20, 30, true},
      {"after the oldest, before the newest", 25, 30, 10, 40, true},
      {"after all three", 999'999'999, 10, 20, 30, true},
  };
  for (const Case& c : kCases) {
    ScratchDirectory dir;
    for (const char* name : {"prod.txt", "PROD.dat", "PROD.idx", "PROD.inx"}) {
      dir.write(name, "x");
    }
    Stamp("prod.txt", {kSecond, c.data_ns});  // found as PROD.TXT ignoring case
    Stamp("PROD.dat", {kSecond, c.dat_ns});
    Stamp("PROD.idx", {kSecond, c.idx_ns});
    Stamp("PROD.inx", {kSecond, c.inx_ns});
    SetTimes times = SetTimesOf(DerivedSetNamesOf("PROD"));
    ASSERT_TRUE(times.data_file && times.set) << c.what;
    EXPECT_EQ(times.set->tv_nsec, std::min({c.dat_ns, c.idx_ns, c.inx_ns})) << c.what;
    EXPECT_EQ(IsStale(times), c.stale) << c.what;
  }
}

TEST(SetTimesTest, AMissingFileMakesNothingStale) {
  ScratchDirectory dir;
  dir.write("PROD.TXT", "x");
  dir.write("PROD.dat", "x");
  dir.write("PROD.idx", "x");
  Stamp("PROD.TXT", {kSecond + 60, 0});
  SetTimes times = SetTimesOf(DerivedSetNamesOf("PROD"));
  EXPECT_TRUE(times.data_file);
  EXPECT_FALSE(times.set) << "PROD.inx is missing";
  EXPECT_FALSE(IsStale(times));
  EXPECT_FALSE(SetTimesOf(DerivedSetNamesOf("NONE")).data_file);
}

TEST(SetTimesTest, TimesInWords) {
  ScratchDirectory dir;
  std::timespec time{kSecond, 5};
  std::string seconds = LocalTimeText(time);
  EXPECT_EQ(seconds.size(), 19u) << seconds;  // YYYY-MM-DD HH:MM:SS
  EXPECT_EQ(LocalTimeText(time, true), seconds + ".000000005");
  EXPECT_DOUBLE_EQ(SecondsOf({kSecond, 500'000'000}), kSecond + 0.5);
}

}  // namespace
}  // namespace tovmu
