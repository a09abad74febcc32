// The one rule of the hidden names beside a file, and the names each owner builds with it, as
// they stand on disk (a file format of its own: the next run, and other copies, find them).
#include "files/hidden_names.h"

#include <gtest/gtest.h>

#include <string>

#include "files/configuration_lock.h"
#include "files/replacement_file.h"
#include "files/replacement_set.h"
#include "files/set_lock.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::ScratchDirectory;

TEST(HiddenNamesTest, BesideAPathInItsDirectory) {
  struct Case {
    std::string beside, name, ending, path;
  };
  const Case kCases[] = {
      {"PROD.dat", "PROD.dat", ".lock", ".PROD.dat.lock"},
      {"DATA/PROD", "PROD", ".tovmu-set", "DATA/.PROD.tovmu-set"},
      {"/PROD.dat", "prod", ".tovmu-lock", "/.prod.tovmu-lock"},
      {"a/b/", "x", ".y", "a/b/.x.y"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(HiddenPathBeside(c.beside, c.name, c.ending), c.path) << c.beside;
  }
}

TEST(HiddenNamesTest, DrawnLettersPattern) {
  struct Case {
    std::string candidate;
    bool matches;
  };
  const Case kCases[] = {
      {".PROD.dat.Ab12Cd", true},   {".PROD.dat.Ab12C", false},
      {".PROD.dat.Ab12Cde", false}, {".PROD.dat.Ab-2Cd", false},
      {"PROD.dat.Ab12Cd.", false},  {".prod.dat.Ab12Cd", false},
      {".PROD.datXAb12Cd", false},  {"", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(IsHiddenNameOf(c.candidate, "PROD.dat", ".", 6), c.matches) << c.candidate;
  }
}

// Every owner builds its name by the rule above: the lock beside the configuration file as
// found, the set's marker and lock beside the base's directory as found, the lock in lower case.
TEST(HiddenNamesTest, EachOwnersNameOnDisk) {
  ScratchDirectory dir;
  std::filesystem::create_directory(dir.path() / "Data");
  dir.write("Data/Door.cfg", "x\r\n");
  EXPECT_EQ(LockPathFor("DATA\\door.CFG"), "Data/.Door.cfg.lock");
  EXPECT_EQ(SetMarkerPathFor("DATA\\Prod"), "Data/.Prod.tovmu-set");
  EXPECT_EQ(SetLockPathFor("DATA\\Prod"), "Data/.prod.tovmu-lock");
  EXPECT_TRUE(IsKeptNameOf(".PROD.dat.tovmu-old.Ab12Cd34Ef", "PROD.dat"));
  EXPECT_FALSE(IsKeptNameOf(".PROD.dat.tovmu-old.Ab12Cd34E", "PROD.dat"));
  EXPECT_TRUE(IsTemporaryNameOf(".PROD.dat.tovmu-new.Ab12Cd", "PROD.dat"));
  EXPECT_FALSE(IsTemporaryNameOf(".PROD.dat.Ab12Cd", "PROD.dat"));
  EXPECT_FALSE(IsTemporaryNameOf(".PROD.dat.backup", "PROD.dat"));
}

}  // namespace
}  // namespace tovmu
