// A link in any part of a name is judged as one at its end: root's own links are followed; a
// link of the directory's owner only to what that owner could read, or into a place where they
// could write; a link of anyone else not at all. Each case puts the link at one part of
// "a\B\file.txt" (found ignoring case, "\" as the separator) and leads it into a directory of
// root's that the owner may not enter, may read, or may also write. Needs root, for the second
// and third users.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "files/configuration_lock.h"
#include "files/edit_lock.h"
#include "files/replacement_file.h"
#include "files/set_lock.h"
#include "files/text_input_file.h"
#include "files/user_access.h"
#include "harness/directory_listing.h"
#include "harness/forked_child.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::kOtherGroup;
using testing::kOtherUser;
using testing::NamesIn;
using testing::ScratchDirectory;

constexpr uid_t kStranger = 4321;  // neither root nor the directories' owner

enum class Access { kNone, kRead, kWrite };

// Where the link stands: the part it replaces, its target, the path it leads the rest of the
// name to, and the name as met where a refusal stops the walk at it (the parts not reached yet
// stay as given), for the messages.
struct Position {
  const char* link;    // under the case's directory
  const char* target;  // as the link holds it
  const char* reached;
  const char* met_when_refused;
};
constexpr Position kPositions[] = {
    {"A", "vault", "vault/b/FILE.TXT", "A/B/file.txt"},
    {"A/b", "../vault", "A/../vault/FILE.TXT", "A/b/file.txt"},
    {"A/b/FILE.TXT", "../../vault/FILE.TXT", "A/b/../../vault/FILE.TXT", "A/b/FILE.TXT"},
};

class LinkInEveryPartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) {
      GTEST_SKIP() << "links of other users, and places they may not use, need root";
    }
    ASSERT_EQ(::chown(dir_.path().c_str(), kOtherUser, kOtherGroup), 0);
  }

  // The case's directory `at`, the other user's, with the name's parts in it as real
  // directories of theirs up to the link's place, and the vault of root's behind the link.
  void Build(const std::string& at, int position, uid_t link_owner, Access access) {
    const mode_t vault_mode = access == Access::kNone   ? 0700
                              : access == Access::kRead ? 0755
                                                        : 0777;
    const std::string parts[] = {"A", "A/b"};
    for (int i = 0; i < position && i < 2; ++i) {
      std::filesystem::create_directory(at + "/" + parts[i]);
      ASSERT_EQ(::chown((at + "/" + parts[i]).c_str(), kOtherUser, kOtherGroup), 0);
    }
    std::string vault = at + "/vault";
    std::filesystem::create_directory(vault);
    std::string file = vault + "/FILE.TXT";
    if (position == 0) {
      std::filesystem::create_directory(vault + "/b");
      ASSERT_EQ(::chmod((vault + "/b").c_str(), vault_mode), 0);
      file = vault + "/b/FILE.TXT";
    }
    dir_.write(file, "old\r\n");
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(vault.c_str(), vault_mode), 0);
    std::string link = at + "/" + kPositions[position].link;
    std::filesystem::create_symlink(kPositions[position].target, link);
    ASSERT_EQ(::lchown(link.c_str(), link_owner, link_owner == 0 ? 0 : kOtherGroup), 0);
  }

  ScratchDirectory dir_;
};

TEST_F(LinkInEveryPartTest, FollowedOnlyWhenTrustedAndOnlyWhereItsOwnerCould) {
  const uid_t kOwners[] = {0, kOtherUser, kStranger};
  const Access kAccesses[] = {Access::kNone, Access::kRead, Access::kWrite};
  const std::string other = IdentityOfUser(kOtherUser).name;
  int number = 0;
  for (int position = 0; position < 3; ++position) {
    for (uid_t owner : kOwners) {
      for (Access access : kAccesses) {
        const std::string at = "case-" + std::to_string(++number);
        std::filesystem::create_directory(at);
        ASSERT_EQ(::chown(at.c_str(), kOtherUser, kOtherGroup), 0);
        Build(at, position, owner, access);
        const std::string what = at + ": link at " + kPositions[position].link + " of uid " +
                                 std::to_string(owner) + ", access " +
                                 std::to_string(static_cast<int>(access));
        const std::string name = at + "\\a\\B\\file.txt";
        const std::string met = at + "/A/b/FILE.TXT";
        const std::string link = at + "/" + kPositions[position].link;
        const std::string reached = at + "/" + kPositions[position].reached;
        const bool trusted = owner != kStranger;
        const bool may_read = owner == 0 || (trusted && access != Access::kNone);
        const bool may_write = owner == 0 || (trusted && access == Access::kWrite);
        const std::string untrusted = "cannot use " + at + "/" +
                                      kPositions[position].met_when_refused + ": " + link +
                                      " is a link of another user, which is not followed";

        TextInputFile input;
        FileStatus opened = input.open(name);
        if (may_read) {
          ASSERT_TRUE(opened.ok()) << what << ": " << opened.cause;
          std::string line;
          ASSERT_TRUE(input.read_line(line).ok()) << what;
          EXPECT_EQ(line, "old") << what;
        } else {
          EXPECT_EQ(opened.error, error_number::kPermissionDenied) << what;
          EXPECT_EQ(opened.cause, trusted ? "cannot use " + met + ": " + link + " is a link of " +
                                                other + " to " + reached + ", which " + other +
                                                " may not read, so it is not followed"
                                          : untrusted)
              << what;
        }
        input.close();

        const std::set<std::string> before = NamesIn(std::filesystem::path(reached).parent_path());
        ReplacementFile output;
        FileStatus written = output.create(name);
        if (written.ok()) {
          written = output.write("new\r\n");
        }
        if (written.ok()) {
          written = output.install();
        }
        if (may_write) {
          EXPECT_TRUE(written.ok()) << what << ": " << written.cause;
          EXPECT_EQ(dir_.read(reached), "new\r\n") << what;
          continue;
        }
        EXPECT_EQ(written.error, error_number::kPermissionDenied) << what;
        EXPECT_EQ(written.cause, trusted ? "cannot write " + met + ": " + link + " is a link of " +
                                               other + " to " + reached + ", which " + other +
                                               " may not replace, so it is not followed"
                                         : untrusted)
            << what;
        EXPECT_EQ(NamesIn(std::filesystem::path(reached).parent_path()), before)
            << what << ": no temporary file, nothing new";
        EXPECT_EQ(dir_.read(reached), "old\r\n") << what;
      }
    }
  }
}

// A file of the program's own beside the name (a derived file) replaces a link at its own name,
// but a link in a directory part is judged as any other: it is created only where the link's
// owner could have created it.
TEST_F(LinkInEveryPartTest, OwnFilesAreCreatedOnlyWhereADirectoryLinksOwnerCould) {
  struct Case {
    uid_t owner;
    Access access;
    bool created;
  };
  const Case kCases[] = {
      {0, Access::kNone, true},
      {kOtherUser, Access::kRead, false},
      {kOtherUser, Access::kWrite, true},
      {kStranger, Access::kWrite, false},
  };
  int number = 0;
  for (const Case& c : kCases) {
    const std::string at = "own-" + std::to_string(++number);
    std::filesystem::create_directory(at);
    ASSERT_EQ(::chown(at.c_str(), kOtherUser, kOtherGroup), 0);
    Build(at, 1, c.owner, c.access);
    ReplacementFile derived;
    FileStatus status = derived.create(at + "\\A\\b\\FILE.DAT", LinkRule::kReplaceLink);
    if (status.ok()) {
      status = derived.write("records");
    }
    if (status.ok()) {
      status = derived.install();
    }
    EXPECT_EQ(status.ok(), c.created) << at << ": " << status.cause;
    EXPECT_EQ(std::filesystem::exists(at + "/vault/FILE.DAT"), c.created) << at;
    EXPECT_EQ(NamesIn(at + "/vault").size(), c.created ? 2u : 1u) << at << ": nothing else";
  }
}

// The locks the program keeps beside a name (the configuration's, a set's, an edit's) are made
// under the same rule: a stranger's link in a directory part is not followed, and the link of
// the directory's owner only into a place where that owner could make the file.
TEST_F(LinkInEveryPartTest, LocksBesideANameAreMadeOnlyWhereTheLinksOwnerCould) {
  struct Case {
    uid_t owner;
    Access access;
    bool made;
  };
  const Case kCases[] = {
      {kOtherUser, Access::kWrite, true},
      {kOtherUser, Access::kRead, false},
      {kStranger, Access::kWrite, false},
  };
  const std::function<bool(const std::string&)> kLocks[] = {
      [](const std::string& name) {
        ConfigurationLock lock;
        return lock.try_lock(name) == ConfigurationLock::Attempt::kTaken;
      },
      [](const std::string& name) {
        SetLock lock;
        return lock.take(name).ok();
      },
      [](const std::string& name) {
        EditLock lock;
        return lock.try_lock(name) == EditLock::Attempt::kTaken;
      },
  };
  int number = 0;
  for (const auto& take : kLocks) {
    for (const Case& c : kCases) {
      const std::string at = "lock-" + std::to_string(++number);
      std::filesystem::create_directory(at);
      ASSERT_EQ(::chown(at.c_str(), kOtherUser, kOtherGroup), 0);
      Build(at, 1, c.owner, c.access);
      EXPECT_EQ(take(at + "\\a\\B\\file.txt"), c.made) << at;
      EXPECT_EQ(NamesIn(at + "/vault").size(), c.made ? 2u : 1u) << at << ": the lock file or none";
    }
  }
}

}  // namespace
}  // namespace tovmu
