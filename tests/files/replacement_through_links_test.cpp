// Writing through a link as the user whose link it is: root, following a link of the
// directory's owner, creates or replaces a file only where that owner could have put it, so a
// planted link cannot make a root run create the system's nologin file or replace a file of
// root's. Needs root, to make the second user's links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "files/replacement_file.h"
#include "files/user_access.h"
#include "harness/forked_child.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::kOtherGroup;
using testing::kOtherUser;
using testing::ScratchDirectory;

std::set<std::string> NamesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(directory)) {
    names.insert(item.path().filename().string());
  }
  return names;
}

class ReplacementThroughLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "links of a second user need root";
    }
    ASSERT_EQ(::chown(dir_.path().c_str(), kOtherUser, kOtherGroup), 0);
    owner_ = IdentityOfUser(kOtherUser).name;
  }

  static void MakeDirectory(const std::string& name, mode_t mode, uid_t owner) {
    std::filesystem::create_directory(name);
    ASSERT_EQ(::chmod(name.c_str(), mode), 0);
    ASSERT_EQ(::chown(name.c_str(), owner, owner == 0 ? 0 : kOtherGroup), 0);
  }

  static void LinkOfTheOwner(const std::string& target, const std::string& name) {
    std::filesystem::remove(name);
    std::filesystem::create_symlink(target, name);
    ASSERT_EQ(::lchown(name.c_str(), kOtherUser, kOtherGroup), 0);
  }

  // Replaces `name` with "new"; the status of the whole replacement.
  static FileStatus Replace(const std::string& name) {
    ReplacementFile file;
    FileStatus status = file.create(name);
    if (status.ok()) {
      status = file.write("new");
    }
    return status.ok() ? file.install() : status;
  }

  ScratchDirectory dir_;
  std::string owner_;
};

TEST_F(ReplacementThroughLinksTest, FollowedOnlyWhereTheLinksOwnerCouldPutTheFile) {
  MakeDirectory("system", 0755, 0);   // root's: the owner may not write in it
  MakeDirectory("shared", 01777, 0);  // sticky: only their own files may go
  MakeDirectory("theirs", 0755, kOtherUser);
  dir_.write("system/hosts", "old");
  dir_.write("shared/roots", "old");
  dir_.write("shared/owners", "old");
  ASSERT_EQ(::chown("shared/owners", kOtherUser, kOtherGroup), 0);
  dir_.write("theirs/data", "old");
  struct Case {
    const char* target;
    bool replaced;
  };
  const Case kCases[] = {
      {"system/hosts", false},    // an existing file of root's
      {"system/nologin", false},  // a dangling link: a new file in root's directory
      {"shared/roots", false},    // another user's file in a sticky directory
      {"shared/owners", true},    // their own file there
      {"shared/new", true},       // a new name there
      {"theirs/data", true},     {"theirs/new", true},
  };
  for (const Case& c : kCases) {
    LinkOfTheOwner(c.target, "MID.TXT");
    std::string directory = std::filesystem::path(c.target).parent_path().string();
    std::set<std::string> before = NamesIn(directory);
    bool existed = std::filesystem::exists(c.target);
    FileStatus status = Replace("MID.TXT");
    if (c.replaced) {
      EXPECT_TRUE(status.ok()) << c.target << ": " << status.cause;
      EXPECT_EQ(dir_.read(c.target), "new") << c.target;
      continue;
    }
    EXPECT_EQ(status.error, error_number::kPermissionDenied) << c.target;
    EXPECT_EQ(status.cause, "cannot write MID.TXT: MID.TXT is a link of " + owner_ + " to " +
                                c.target + ", which " + owner_ +
                                " may not replace, so it is not followed");
    EXPECT_EQ(NamesIn(directory), before) << c.target << ": no temporary, no new file";
    if (existed) {
      EXPECT_EQ(dir_.read(c.target), "old") << c.target;
    }
  }
  EXPECT_TRUE(std::filesystem::is_symlink("MID.TXT"));
}

// Root's own links stay root's business: followed as before, wherever they lead.
TEST_F(ReplacementThroughLinksTest, RootsOwnLinkIsFollowedAsBefore) {
  MakeDirectory("system", 0755, 0);
  dir_.write("system/hosts", "old");
  std::filesystem::create_symlink("system/hosts", "MID.TXT");
  FileStatus status = Replace("MID.TXT");
  EXPECT_TRUE(status.ok()) << status.cause;
  EXPECT_EQ(dir_.read("system/hosts"), "new");
}

}  // namespace
}  // namespace tovmu
