// Reading through a link as the user whose link it is: root, following a link of the
// directory's owner, reads only what that owner could read. The access rule itself (mode bits
// against a user's identity) is checked on its own first, then through the real file system
// with a second user, which only root can set up.
#include "files/trusted_open.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "files/text_input_file.h"
#include "files/user_access.h"
#include "harness/forked_child.h"  // the second user
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::kOtherGroup;
using testing::kOtherUser;
using testing::ScratchDirectory;

struct stat FileOf(uid_t owner, gid_t group, mode_t mode) {
  struct stat info {};
  info.st_uid = owner;
  info.st_gid = group;
  info.st_mode = S_IFREG | mode;
  return info;
}

// The first class the user belongs to decides, as in the kernel: an owner without the owner's
// read bit is refused even where the group or others may read.
TEST(UserAccessTest, ModeBitsAgainstTheUsersIdentity) {
  UserIdentity user{1000, {100, 200, 300}, "alice"};
  struct Case {
    const char* what;
    struct stat file;
    bool may_read;
  };
  const Case kCases[] = {
      {"own file, owner may read", FileOf(1000, 5, 0400), true},
      {"own file, only others may read", FileOf(1000, 5, 0044), false},
      {"primary group may read", FileOf(0, 100, 0040), true},
      {"supplementary group may read", FileOf(0, 300, 0040), true},
      {"in the group, only others may read", FileOf(0, 200, 0004), false},
      {"others may read", FileOf(0, 0, 0004), true},
      {"only root", FileOf(0, 0, 0600), false},
      {"group of another user", FileOf(0, 7, 0640), false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(ModeAllows(user, c.file, S_IROTH), c.may_read) << c.what;
  }
  EXPECT_TRUE(ModeAllows(UserIdentity{0, {}, "root"}, FileOf(1, 1, 0), S_IROTH)) << "root";
  EXPECT_TRUE(ModeAllows(user, FileOf(0, 300, 0710), S_IXOTH)) << "search through the group";
  EXPECT_FALSE(ModeAllows(user, FileOf(0, 300, 0706), S_IXOTH)) << "read is not search";
}

TEST(UserAccessTest, IdentityComesFromTheUserDatabase) {
  UserIdentity root = IdentityOfUser(0);
  EXPECT_EQ(root.name, "root");
  ASSERT_FALSE(root.groups.empty());
  EXPECT_EQ(root.groups.front(), 0u);
  UserIdentity unknown = IdentityOfUser(4000000000u);
  EXPECT_EQ(unknown.name, "uid 4000000000");
  EXPECT_TRUE(unknown.groups.empty());
}

// The scratch directory belongs to the other user, so their links in it are trusted; each
// target stands in a directory of its own, made and given a mode by root.
class LinkOwnerReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "links of a second user, and files they may not read, need root";
    }
    ASSERT_EQ(::chown(dir_.path().c_str(), kOtherUser, kOtherGroup), 0);
  }

  // A link `name` of the other user to `directory`/secret, owned and moded as given.
  void plant(const std::string& name, const std::string& directory, mode_t directory_mode,
             uid_t owner, gid_t group, mode_t mode) {
    std::filesystem::create_directory(directory);
    dir_.write(directory + "/secret", "secret line\r\n");
    ASSERT_EQ(::chown((directory + "/secret").c_str(), owner, group), 0);
    ASSERT_EQ(::chmod((directory + "/secret").c_str(), mode), 0);
    ASSERT_EQ(::chmod(directory.c_str(), directory_mode), 0);
    std::filesystem::create_symlink(directory + "/secret", name);
    ASSERT_EQ(::lchown(name.c_str(), kOtherUser, kOtherGroup), 0);
  }

  ScratchDirectory dir_;
};

TEST_F(LinkOwnerReadTest, FollowedOnlyToWhatTheLinksOwnerCouldRead) {
  struct Case {
    const char* name;
    mode_t directory_mode;
    uid_t owner;
    gid_t group;
    mode_t mode;
    bool read;
  };
  const Case kCases[] = {
      {"ROOTONLY.TXT", 0755, 0, 0, 0600, false},
      {"WORLD.TXT", 0755, 0, 0, 0644, true},
      {"GROUP.TXT", 0755, 0, kOtherGroup, 0640, true},
      {"OWNERS.TXT", 0755, kOtherUser, kOtherGroup, 0400, true},
      {"NOTOWNER.TXT", 0755, kOtherUser, kOtherGroup, 0044, false},
      {"HIDDEN.TXT", 0700, 0, 0, 0644, false},  // a directory the owner cannot pass
  };
  for (const Case& c : kCases) {
    std::string directory = std::string("vault-") + c.name;
    plant(c.name, directory, c.directory_mode, c.owner, c.group, c.mode);
    TextInputFile file;
    FileStatus status = file.open(c.name);
    if (c.read) {
      ASSERT_TRUE(status.ok()) << c.name << ": " << status.cause;
      std::string line;
      ASSERT_TRUE(file.read_line(line).ok());
      EXPECT_EQ(line, "secret line") << c.name;
      continue;
    }
    EXPECT_EQ(status.error, error_number::kPermissionDenied) << c.name;
    EXPECT_FALSE(file.is_open()) << c.name;
    const std::string owner = IdentityOfUser(kOtherUser).name;  // "nobody" on most systems
    EXPECT_EQ(status.cause, "cannot use " + std::string(c.name) + ": " + c.name + " is a link of " +
                                owner + " to " + directory + "/secret, which " + owner +
                                " may not read, so it is not followed");
  }
}

// A chain is judged by every foreign link in it: root's own link behind the owner's does not
// make the owner's link trusted with root's rights. Root's own link alone reads as root.
TEST_F(LinkOwnerReadTest, EveryForeignLinkOfAChainCounts) {
  plant("MID.TXT", "vault", 0755, 0, 0, 0600);
  std::filesystem::remove("MID.TXT");
  std::filesystem::create_symlink("vault/secret", "roots-link");  // root's: trusted as root's
  std::filesystem::create_symlink("roots-link", "MID.TXT");
  ASSERT_EQ(::lchown("MID.TXT", kOtherUser, kOtherGroup), 0);
  TextInputFile through_owner;
  FileStatus refused = through_owner.open("MID.TXT");
  EXPECT_EQ(refused.error, error_number::kPermissionDenied) << refused.cause;
  EXPECT_EQ(refused.cause.rfind("cannot use MID.TXT: MID.TXT is a link of ", 0), 0u)
      << refused.cause;

  TextInputFile roots_own;
  EXPECT_TRUE(roots_own.open("roots-link").ok());
}

// The writer makes its files by path after the place was judged. A directory of the path
// swapped for a link in between sends a new file elsewhere, and the place held tells it: the
// file is not in the directory judged. A file made before the swap still is.
TEST(TrustedPlaceTest, AFileMadeThroughASwappedDirectoryIsNotInThePlaceJudged) {
  ScratchDirectory dir;
  std::filesystem::create_directory("sub");
  std::filesystem::create_directory("vault");
  std::string path;
  TrustedPlace place;
  ASSERT_TRUE(FindTrustedPlaceToWrite("SUB\\X.TXT", LastLink::kFollow, path, &place).ok());
  EXPECT_EQ(path, "sub/X.TXT");
  int before = ::open("sub/.X.1", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(before, 0);
  EXPECT_TRUE(place.holds("sub/.X.1", before));

  std::filesystem::rename("sub", "moved");
  std::filesystem::create_symlink("vault", "sub");
  int after = ::open("sub/.X.2", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(after, 0);
  EXPECT_TRUE(dir.exists("vault/.X.2"));
  EXPECT_FALSE(place.holds("sub/.X.2", after));
  EXPECT_TRUE(place.holds("sub/.X.1", before));
  EXPECT_FALSE(TrustedPlace().holds("sub/.X.2", after)) << "no place held";
  ::close(before);
  ::close(after);
}

}  // namespace
}  // namespace tovmu
