/*
 * Checks how a name given to the program becomes a path on disk, and how a failed system call
 * becomes an error number and a cause text. Tables drive most tests, and a failing row prints its
 * own input. Only name resolution needs real files, which it looks up relative to the scratch
 * directory.
 */
#include "files/file_path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "files/file_error.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::ScratchDirectory;

struct NativeCase {
  const char* name;
  const char* native;
};

constexpr NativeCase kNativeCases[] = {
    {"HARDWARE", "HARDWARE"},
    {"DATA\\HARDWARE.TXT", "DATA/HARDWARE.TXT"},
    {"\\TOVREL\\", "/TOVREL/"},
    {"a/b\\c", "a/b/c"},
    {"", ""},
};

TEST(FilePathTest, BackslashIsADirectorySeparator) {
  for (const NativeCase& c : kNativeCases) {
    EXPECT_EQ(NativeName(c.name), c.native) << c.name;
  }
}

struct ResolveCase {
  const char* name;
  // Without a single match the whole name stays as given, directory included: data\mix.TXT gives
  // data/mix.TXT, not Data/mix.TXT.
  const char* path;
};

// In a directory holding Data/Hardware.TXT, Data/Mix.txt and Data/MIX.TXT, Caf\x82.txt.
constexpr ResolveCase kResolveCases[] = {
    {"Data/Hardware.TXT", "Data/Hardware.TXT"},
    {"DATA\\HARDWARE.TXT", "Data/Hardware.TXT"},
    {"data/hardware.txt", "Data/Hardware.TXT"},
    {"./DATA/hardware.TXT", "./Data/Hardware.TXT"},
    {"DATA\\..\\DATA\\HARDWARE.TXT", "Data/../Data/Hardware.TXT"},
    {"DATA\\MISSING.TXT", "DATA/MISSING.TXT"},  // missing: the native name as given
    {"NOWHERE\\HARDWARE.TXT", "NOWHERE/HARDWARE.TXT"},
    {"Data/Mix.txt", "Data/Mix.txt"},   // exact names win over the search
    {"data\\mix.TXT", "data/mix.TXT"},  // two candidates: nothing is guessed
    {"CAF\x82.TXT", "Caf\x82.txt"},
    {"CAF\x90.TXT", "CAF\x90.TXT"},  // only A-Z and a-z fold
};

// Mix.txt and MIX.TXT must be two files, so this needs a file system that tells letter case apart.
TEST(FilePathTest, ExistingFileFoundByUniqueCaseInsensitiveMatch) {
  ScratchDirectory dir;
  std::filesystem::create_directory("Data");
  dir.write("Data/Hardware.TXT", "x");
  dir.write("Data/Mix.txt", "x");
  dir.write("Data/MIX.TXT", "x");
  dir.write("Caf\x82.txt", "x");
  for (const ResolveCase& c : kResolveCases) {
    EXPECT_EQ(ResolveExistingPath(c.name), c.path) << c.name;
  }
  // Only the part below the scratch directory is in the wrong case; the part above must come back
  // unchanged.
  std::string absolute = dir.path().string() + "/DATA/HARDWARE.TXT";
  EXPECT_EQ(ResolveExistingPath(absolute), dir.path().string() + "/Data/Hardware.TXT");
}

struct ErrnoCase {
  int errno_value;
  int number;
};

// Several errno values share one number, so only the cause text still tells them apart.
constexpr ErrnoCase kErrnoCases[] = {
    {ENOENT, 53},       {ENOSPC, 61},  {EDQUOT, 61}, {EACCES, 70}, {EPERM, 70},
    {EROFS, 70},        {ENOTDIR, 76}, {EIO, 57},    {EMFILE, 67}, {ENFILE, 67},
    {ENAMETOOLONG, 52}, {EINVAL, 52},  {EISDIR, 75}, {EBADF, 75},
};

TEST(FileErrorTest, ErrnoBecomesTheProgramsErrorNumber) {
  for (const ErrnoCase& c : kErrnoCases) {
    EXPECT_EQ(ErrorNumberFromErrno(c.errno_value), c.number) << "errno " << c.errno_value;
  }
}

TEST(FileErrorTest, CauseNamesOperationPathAndReason) {
  // Set directly before the call, which reads errno; a library call in between could change it.
  errno = ENOSPC;
  FileStatus status = FailureFromErrno("write", "tovrel.cfg");
  EXPECT_EQ(status.error, error_number::kDiskFull);
  EXPECT_EQ(status.cause, "cannot write tovrel.cfg: No space left on device");
}

}  // namespace
}  // namespace tovmu
