// The walk of a name part by part, with the running user's own links only (the rules for other
// users' links are links_in_every_part_test.cpp's): "\" as a separator and the
// case-insensitive search in every part, links in directory parts and at the end, "..",
// absolute targets, names that stop early, and a loop.
#include "files/path_walk.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::ScratchDirectory;

struct WalkCase {
  std::string name;
  std::string met, spelled;
  bool complete;
  bool exists;      // when complete
  int failure = 0;  // errno when not complete
};

TEST(PathWalkTest, EveryPartIsFoundAndEveryLinkFollowed) {
  ScratchDirectory dir;
  const std::string here = dir.path().string();
  const std::string scratch = dir.path().filename().string();
  std::filesystem::create_directory("Data");
  dir.write("Data/Hardware.TXT", "x");
  std::filesystem::create_symlink("Data", "Lnk");
  std::filesystem::create_symlink(here + "/Data", "Abs");
  std::filesystem::create_symlink("Hardware.TXT", "Data/Latest");
  const WalkCase kCases[] = {
      {"DATA\\HARDWARE.TXT", "Data/Hardware.TXT", "Data/Hardware.TXT", true, true},
      {"lnk\\hardware.txt", "Lnk/Hardware.TXT", "Data/Hardware.TXT", true, true},
      {"LNK\\LATEST", "Lnk/Latest", "Data/Hardware.TXT", true, true},
      {"lnk\\..\\data\\hardware.txt", "Lnk/../Data/Hardware.TXT", "Data/../Data/Hardware.TXT", true,
       true},
      {"ABS\\hardware.txt", "Abs/Hardware.TXT", here + "/Data/Hardware.TXT", true, true},
      {here + "/data/HARDWARE.TXT", here + "/Data/Hardware.TXT", here + "/Data/Hardware.TXT", true,
       true},
      {"..\\" + scratch + "\\Lnk\\Hardware.TXT", "../" + scratch + "/Lnk/Hardware.TXT",
       "../" + scratch + "/Data/Hardware.TXT", true, true},
      {"Lnk\\NEW.TXT", "Lnk/NEW.TXT", "Data/NEW.TXT", true, false},  // a new file keeps its name
      {"data\\", "Data/", "Data/", true, true},                      // a directory
      {"NOWHERE\\X.TXT", "NOWHERE/X.TXT", "NOWHERE/X.TXT", false, false, ENOENT},
      {"data\\hardware.txt\\X", "Data/Hardware.TXT/X", "Data/Hardware.TXT/X", false, false,
       ENOTDIR},
  };
  for (const WalkCase& c : kCases) {
    PathWalk walk;
    FileStatus status = walk.walk(c.name, LastLink::kFollow);
    ASSERT_TRUE(status.ok()) << c.name << ": " << status.cause;
    EXPECT_EQ(walk.met(), c.met) << c.name;
    EXPECT_EQ(walk.spelled(), c.spelled) << c.name;
    EXPECT_EQ(walk.complete(), c.complete) << c.name;
    EXPECT_TRUE(walk.foreign_links().empty()) << c.name;
    if (!c.complete) {
      EXPECT_EQ(walk.failure_errno(), c.failure) << c.name;
      continue;
    }
    EXPECT_TRUE(walk.chain_known()) << c.name;
    EXPECT_EQ(walk.exists(), c.exists) << c.name;
    // What the walk ended at is what the path without links names.
    struct stat by_path {};
    bool named = ::stat(c.spelled.c_str(), &by_path) == 0;
    EXPECT_EQ(named, c.exists) << c.name;
    if (c.exists) {
      EXPECT_EQ(walk.last_info().st_ino, by_path.st_ino) << c.name;
    }
  }
}

TEST(PathWalkTest, AtTheEndALinkIsKeptWhenAskedAndALoopEndsTheWalk) {
  ScratchDirectory dir;
  std::filesystem::create_directory("Data");
  std::filesystem::create_symlink("elsewhere", "Data/Old.dat");
  std::filesystem::create_symlink("Loop", "Loop");
  PathWalk kept;
  ASSERT_TRUE(kept.walk("DATA\\OLD.DAT", LastLink::kKeep).ok());
  EXPECT_TRUE(kept.exists());
  EXPECT_EQ(kept.last(), "Old.dat");
  EXPECT_TRUE(S_ISLNK(kept.last_info().st_mode));

  PathWalk loop;
  FileStatus looped = loop.walk("Loop\\x", LastLink::kFollow);
  EXPECT_EQ(looped.error, ErrorNumberFromErrno(ELOOP)) << looped.cause;
  EXPECT_EQ(looped.cause.rfind("cannot follow the links of Loop/x: ", 0), 0u) << looped.cause;
}

}  // namespace
}  // namespace tovmu
