// Root running on a configuration that another user owns reads and writes only where that user
// could: a data file they may not read is refused, a directory they may not write gets no
// derived file and no lock, and both are named in the report; their own files, by absolute
// names and by "..", are built as before. The same configuration owned by root is bounded by
// nothing but the link rules. Needs root, for the second user.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "app/batch_check.h"
#include "app/batch_reindex.h"
#include "files/user_access.h"
#include "harness/batch_fixture.h"
#include "harness/configuration_fixture.h"
#include "harness/directory_listing.h"
#include "harness/forked_child.h"
#include "harness/headless_program.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::kOtherGroup;
using testing::kOtherUser;
using testing::NamesIn;
using testing::ProgramOutcome;
using testing::RunBatchMode;
using testing::ScratchDirectory;

// The run starts in door/, the owner's, which holds the configuration and the owner's link sub
// to the vault. vault/ is root's and closed to others; public/ is root's and open for reading;
// mine/ is the owner's.
class ConfigurationOwnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "a configuration of a second user, and places they may not use, need root";
    }
    const std::string root = dir_.path().string();
    ASSERT_EQ(::chown(root.c_str(), kOtherUser, kOtherGroup), 0);
    MakeDirectory("door", 0755, kOtherUser);
    MakeDirectory("vault", 0700, 0);
    MakeDirectory("public", 0755, 0);
    MakeDirectory("mine", 0755, kOtherUser);
    dir_.write("vault/SECRET.TXT", "Root                secret line\r\n");
    dir_.write("vault/HARDWARE.TXT", "Root                hardware line\r\n");
    ASSERT_EQ(::chmod("vault/HARDWARE.TXT", 0600), 0);
    dir_.write("public/SHOWN.TXT", "Root                shown line\r\n");
    for (const char* own : {"mine/OWN.TXT", "mine/UP.TXT"}) {
      dir_.write(own, "Owner               own line\r\n");
      ASSERT_EQ(::chown(own, kOtherUser, kOtherGroup), 0);
    }
    absolute_ = root;
    dir_.write("door/t.cfg", testing::ConfigurationText(testing::DatabasesNamed(
                                 {"..\\vault\\SECRET", absolute_ + "/public/SHOWN",
                                  absolute_ + "/mine/OWN", "..\\mine\\UP", "sub\\HARDWARE"})));
    ASSERT_EQ(::chown("door/t.cfg", kOtherUser, kOtherGroup), 0);
    std::filesystem::create_symlink("../vault", "door/sub");
    ASSERT_EQ(::lchown("door/sub", kOtherUser, kOtherGroup), 0);
    ASSERT_EQ(::chdir("door"), 0);
    owner_ = IdentityOfUser(kOtherUser).name;
  }

  static void MakeDirectory(const std::string& name, mode_t mode, uid_t owner) {
    std::filesystem::create_directory(name);
    ASSERT_EQ(::chmod(name.c_str(), mode), 0);
    ASSERT_EQ(::chown(name.c_str(), owner, owner == 0 ? 0 : kOtherGroup), 0);
  }

  static ProgramOutcome Reindex() {
    return RunBatchMode(
        [](const BatchStreams& streams) { return RunReindex("t.cfg", {}, streams); });
  }

  std::set<std::string> names(const std::string& directory) const {
    return NamesIn(dir_.path() / directory);
  }

  ScratchDirectory dir_;
  std::string absolute_;
  std::string owner_;
};

TEST_F(ConfigurationOwnerTest, RootRunsWithTheOwnersRights) {
  ProgramOutcome run = Reindex();
  EXPECT_EQ(run.status, 1);
  const std::string may_not = "the configuration is " + owner_ + "'s, and " + owner_;
  EXPECT_EQ(run.out, absolute_ + "/mine/OWN: 1 line indexed\n..\\mine\\UP: 1 line indexed\n");
  EXPECT_EQ(
      run.err,
      "tovmu: ..\\vault\\SECRET: cannot use ../vault/SECRET.TXT: " + may_not +
          " may not read this file, so it is not read; .dat, .idx and .inx were left as they "
          "were\n"
          "tovmu: " +
          absolute_ + "/public/SHOWN: cannot write " + absolute_ + "/public/.shown.tovmu-lock: " +
          may_not + " may not write this file, so it is not written; nothing was changed; " +
          absolute_ + "/public/SHOWN.dat, " + absolute_ + "/public/SHOWN.idx and " + absolute_ +
          "/public/SHOWN.inx were left as they were\n"
          "tovmu: sub\\HARDWARE: cannot use sub/HARDWARE.TXT: sub is a link of " +
          owner_ + " to ../vault/HARDWARE.TXT, which " + owner_ +
          " may not read, so it is not followed; sub\\HARDWARE.dat, sub\\HARDWARE.idx and "
          "sub\\HARDWARE.inx were left as they were\n");
  EXPECT_EQ(names("vault"), (std::set<std::string>{"HARDWARE.TXT", "SECRET.TXT"}))
      << "nothing created where the owner may not write";
  EXPECT_EQ(names("public"), (std::set<std::string>{"SHOWN.TXT"}));
  EXPECT_TRUE(std::filesystem::exists("../mine/OWN.dat"));
  // A name that begins with ".." has an empty base name: its derived files are .dat, .idx and
  // .inx in the current directory, the owner's.
  EXPECT_TRUE(std::filesystem::exists(".inx"));

  std::ostringstream out, err;
  EXPECT_EQ(RunCheck("t.cfg", BatchStreams{out, err, false}), 1);
  EXPECT_NE(out.str().find("..\\vault\\SECRET: cannot use ../vault/SECRET.TXT: " + may_not +
                           " may not read this file, so it is not read\n"),
            std::string::npos)
      << out.str();
}

// Root's own configuration naming the same places: root's rights, and only the link rule.
TEST_F(ConfigurationOwnerTest, RootsOwnConfigurationIsNotBounded) {
  ASSERT_EQ(::chown("t.cfg", 0, 0), 0);
  ProgramOutcome run = Reindex();
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("..\\vault\\SECRET: 1 line indexed"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("/public/SHOWN: 1 line indexed"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("sub is a link of " + owner_), std::string::npos) << run.err;
  EXPECT_TRUE(std::filesystem::exists("../public/SHOWN.dat"));
}

// The interactive program is bounded the same way: a build of the owner's own database by its
// absolute name, and the configuration's rewrite after it, go on as before; a build of one they
// may not read ends with the file named and leaves nothing in the vault.
TEST_F(ConfigurationOwnerTest, InteractiveBuildsAreBoundedToo) {
  testing::HeadlessProgram own;
  own.press(keys::kEnter).answer("1").answer("3").press(keys::kEnter);
  testing::HeadlessRunResult built = own.run({"t.cfg"});
  EXPECT_TRUE(built.script_exhausted) << built.report;
  EXPECT_EQ(own.text(24, 32, 16), "Select an Option");
  EXPECT_TRUE(std::filesystem::exists("../mine/OWN.idx"));
  struct stat configuration {};
  ASSERT_EQ(::stat("t.cfg", &configuration), 0);
  EXPECT_EQ(configuration.st_uid, kOtherUser) << "rewritten, still the owner's";

  testing::HeadlessProgram secret;
  secret.press(keys::kEnter).answer("1").answer("1").press(keys::kEnter);
  testing::HeadlessRunResult refused = secret.run({"t.cfg"});
  EXPECT_FALSE(refused.script_exhausted);
  EXPECT_NE(refused.status, 0);
  EXPECT_EQ(refused.report, "tovmu: cannot use ../vault/SECRET.TXT: the configuration is " +
                                owner_ + "'s, and " + owner_ +
                                " may not read this file, so it is not read");
  EXPECT_EQ(names("vault"), (std::set<std::string>{"HARDWARE.TXT", "SECRET.TXT"}));
}

}  // namespace
}  // namespace tovmu
