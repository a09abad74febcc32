// Root acting for the directory's owner: a data file or the configuration file that the owner
// has made a link to a file only root can read is refused by --reindex, --check and the
// interactive start-up, with the file named, and nothing of it lands in a derived file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "app/batch_check.h"
#include "app/batch_reindex.h"
#include "files/user_access.h"
#include "harness/batch_fixture.h"
#include "harness/configuration_fixture.h"
#include "harness/directory_listing.h"
#include "harness/forked_child.h"
#include "harness/headless_program.h"

namespace tovmu {
namespace {

using testing::kOtherGroup;
using testing::kOtherUser;
using testing::ProgramOutcome;
using testing::RunBatchMode;
using testing::ScratchDirectory;

class LinkOwnerRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "links of a second user, and files they may not read, need root";
    }
    ASSERT_EQ(::chown(dir_.path().c_str(), kOtherUser, kOtherGroup), 0);
    dir_.write("t.cfg", testing::ConfigurationText(testing::DatabasesNamed({"MID", "OK"})));
    dir_.write("OK.TXT", "Acme                Anvil\r\n");
    std::filesystem::create_directory("vault");
    dir_.write("vault/secret", "root's secret line\r\n");
    ASSERT_EQ(::chmod("vault/secret", 0600), 0);
    owner_ = IdentityOfUser(kOtherUser).name;
  }

  // A link of the directory's owner at `name`, to `target`.
  static void LinkOfTheOwner(const std::string& target, const std::string& name) {
    std::filesystem::create_symlink(target, name);
    ASSERT_EQ(::lchown(name.c_str(), kOtherUser, kOtherGroup), 0);
  }

  std::string refusal(const std::string& name, const std::string& target) const {
    return "cannot use " + name + ": " + name + " is a link of " + owner_ + " to " + target +
           ", which " + owner_ + " may not read, so it is not followed";
  }

  static ProgramOutcome Reindex() {
    return RunBatchMode(
        [](const BatchStreams& streams) { return RunReindex("t.cfg", {}, streams); });
  }

  static ProgramOutcome Check() {
    return RunBatchMode([](const BatchStreams& streams) { return RunCheck("t.cfg", streams); });
  }

  ScratchDirectory dir_;
  std::string owner_;
};

TEST_F(LinkOwnerRunTest, DataFileLinkedToARootOnlyFileIsRefusedAndTheOthersBuilt) {
  LinkOfTheOwner("vault/secret", "MID.TXT");
  ProgramOutcome reindex = Reindex();
  EXPECT_EQ(reindex.status, 1);
  EXPECT_EQ(reindex.out, "OK: 1 line indexed\n");
  EXPECT_EQ(reindex.err, "tovmu: MID: " + refusal("MID.TXT", "vault/secret") +
                             "; MID.dat, MID.idx and MID.inx were left as they were\n");
  EXPECT_FALSE(dir_.exists("MID.dat"));
  EXPECT_FALSE(dir_.exists("MID.idx"));
  EXPECT_FALSE(dir_.exists("MID.inx"));

  ProgramOutcome check = Check();
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, "MID: " + refusal("MID.TXT", "vault/secret") + "\nOK: up to date\n");

  // Once the owner may read it, the same link is followed.
  ASSERT_EQ(::chmod("vault/secret", 0644), 0);
  EXPECT_EQ(Reindex().status, 0);
  EXPECT_TRUE(dir_.exists("MID.dat"));
}

TEST_F(LinkOwnerRunTest, ConfigurationLinkedToARootOnlyFileIsRefused) {
  std::filesystem::rename("t.cfg", "vault/t.cfg");
  ASSERT_EQ(::chmod("vault/t.cfg", 0600), 0);
  LinkOfTheOwner("vault/t.cfg", "t.cfg");
  ProgramOutcome reindex = Reindex();
  EXPECT_EQ(reindex.status, 2);
  EXPECT_EQ(reindex.err, "tovmu: " + refusal("t.cfg", "vault/t.cfg") + "\n");
  EXPECT_EQ(Check().err, "tovmu: " + refusal("t.cfg", "vault/t.cfg") + "\n");

  // The interactive start-up's own look at the file is refused the same way, before anything
  // is shown or created.
  testing::HeadlessProgram program;
  testing::HeadlessRunResult result = program.run({"t.cfg"});
  EXPECT_NE(result.status, 0);
  EXPECT_FALSE(result.script_exhausted);
  EXPECT_NE(result.report.find(refusal("t.cfg", "vault/t.cfg")), std::string::npos)
      << result.report;
  EXPECT_FALSE(dir_.exists("OK.dat"));
}

// A derived file is compared by --check only when it could be read on the link's owner's
// behalf: a comparison would otherwise tell the owner, byte by byte, where a file of root's
// differs from data of their choosing.
TEST_F(LinkOwnerRunTest, CheckComparesNoDerivedFileThroughALinkToARootOnlyFile) {
  std::filesystem::remove("t.cfg");
  dir_.write("t.cfg", testing::ConfigurationText(testing::DatabasesNamed({"OK"})));
  ASSERT_EQ(Reindex().status, 0);
  std::filesystem::remove("OK.dat");
  LinkOfTheOwner("vault/secret", "OK.dat");
  ProgramOutcome check = Check();
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, "OK: unreadable: cannot use OK.dat: OK.dat is a link of " + owner_ +
                           " to vault/secret, which " + owner_ +
                           " may not read, so it is not followed\n");
}

// A configuration named through a directory link of a stranger is refused before anything is
// made: not even the configuration lock lands where the link leads.
TEST_F(LinkOwnerRunTest, ConfigurationThroughAStrangersDirectoryLinkLeavesNoLockThere) {
  constexpr uid_t kStranger = 4321;
  std::filesystem::create_directory("elsewhere");
  std::filesystem::rename("t.cfg", "elsewhere/t.cfg");
  std::filesystem::create_symlink("elsewhere", "sub");
  ASSERT_EQ(::lchown("sub", kStranger, kStranger), 0);
  std::ostringstream out, err;
  EXPECT_EQ(RunReindex("sub\\t.cfg", {}, BatchStreams{out, err, false}), 2);
  EXPECT_EQ(err.str(),
            "tovmu: cannot use sub/t.cfg: sub is a link of another user, which is not followed\n");
  EXPECT_EQ(testing::NamesIn("elsewhere"), (std::set<std::string>{"t.cfg"}));
}

}  // namespace
}  // namespace tovmu
