// The edit operation's load under the rules of every read of a data file: its line count opens
// the file as the reading does, so a link to a device, or a link of the directory's owner to a
// file that owner may not read, is refused before anything is counted or shown in the editor.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

#include "doorfiles/data_file_lines.h"
#include "files/user_access.h"
#include "harness/forked_child.h"
#include "harness/headless_machine.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::HeadlessMachine;
using testing::ScratchDirectory;

// Opening a device can have effects of its own (a tape rewinds, a watchdog starts), so the
// count must not open one: the kernel's open events on a device node of the test's own show it.
TEST(DataFileLinksTest, LinkToADeviceIsRefusedWithoutOpeningIt) {
  ScratchDirectory dir;
  if (::mknod("null-device", S_IFCHR | 0666, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "making a device node needs root";
  }
  std::filesystem::create_symlink("null-device", "DEVICE.TXT");
  int events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(events, 0);
  ASSERT_GE(::inotify_add_watch(events, "null-device", IN_OPEN), 0);
  HeadlessMachine machine;
  LineArray lines;
  LoadResult result = LoadDataFile(machine.machine(), "DEVICE.TXT", lines);
  EXPECT_EQ(result.outcome, LoadOutcome::kUnreadable);
  EXPECT_EQ(result.cause, "cannot open DEVICE.TXT: not a regular file");
  EXPECT_EQ(lines.capacity(), 0);
  alignas(inotify_event) char buffer[4096];
  EXPECT_LT(::read(events, buffer, sizeof buffer), 0) << "the device was opened";
  ::close(events);
}

TEST(DataFileLinksTest, LinkOfTheOwnerToWhatTheyMayNotReadIsRefused) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "links of a second user, and files they may not read, need root";
  }
  ScratchDirectory dir;
  ASSERT_EQ(::chown(dir.path().c_str(), testing::kOtherUser, testing::kOtherGroup), 0);
  dir.write("secret", "root's line\r\n");
  ASSERT_EQ(::chmod("secret", 0600), 0);
  std::filesystem::create_symlink("secret", "MID.TXT");
  ASSERT_EQ(::lchown("MID.TXT", testing::kOtherUser, testing::kOtherGroup), 0);
  HeadlessMachine machine;
  LineArray lines;
  LoadResult result = LoadDataFile(machine.machine(), "MID.TXT", lines);
  EXPECT_EQ(result.outcome, LoadOutcome::kUnreadable);
  const std::string owner = IdentityOfUser(testing::kOtherUser).name;
  EXPECT_EQ(result.cause, "cannot use MID.TXT: MID.TXT is a link of " + owner +
                              " to secret, which " + owner +
                              " may not read, so it is not followed");
  EXPECT_EQ(lines.capacity(), 0) << "nothing to edit, so nothing to save through the link";
}

}  // namespace
}  // namespace tovmu
