// The owned descriptor: closed exactly once, by whichever owner holds it last, and never by
// one that has handed it on; its close() reports a failure where the silent close keeps errno.
#include "files/owned_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

namespace tovmu {
namespace {

bool IsOpen(int fd) {
  return ::fcntl(fd, F_GETFD) != -1;
}

int OpenNull() {
  return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// A number that no descriptor has: one just closed, so that close(2) fails on it (EBADF).
int ClosedNumber() {
  int fd = OpenNull();
  ::close(fd);
  return fd;
}

TEST(OwnedDescriptorTest, TheLastOwnerClosesItOnce) {
  int fd = OpenNull();
  ASSERT_GE(fd, 0);
  int reused = -1;
  {
    OwnedDescriptor first(fd);
    {
      OwnedDescriptor second(std::move(first));
      // The moved-from descriptor is what this test looks at.
      EXPECT_FALSE(first.is_open());  // NOLINT(bugprone-use-after-move)
      EXPECT_EQ(first.get(), -1);     // NOLINT(bugprone-use-after-move)
      EXPECT_EQ(second.get(), fd);
      OwnedDescriptor third;
      third = std::move(second);
      EXPECT_EQ(third.get(), fd);
      EXPECT_TRUE(IsOpen(fd));
    }
    EXPECT_FALSE(IsOpen(fd)) << "the last owner's end closes it";
    // The lowest free number, so fd's own: had an emptied owner kept it, its end would close
    // this file.
    reused = OpenNull();
    ASSERT_GE(reused, 0);
  }
  EXPECT_TRUE(IsOpen(reused));
  ::close(reused);
}

TEST(OwnedDescriptorTest, APutInPlaceOrAssignedOneClosesTheOldOne) {
  int old_fd = OpenNull();
  int new_fd = OpenNull();
  ASSERT_GE(old_fd, 0);
  ASSERT_GE(new_fd, 0);
  OwnedDescriptor held(old_fd);
  held.reset(new_fd);
  EXPECT_FALSE(IsOpen(old_fd));
  EXPECT_EQ(held.get(), new_fd);
  held.reset(new_fd);  // the one it holds already: kept, not closed
  EXPECT_TRUE(IsOpen(new_fd));

  int other_fd = OpenNull();
  ASSERT_GE(other_fd, 0);
  OwnedDescriptor other(other_fd);
  held = std::move(other);
  EXPECT_FALSE(IsOpen(new_fd));
  EXPECT_EQ(held.get(), other_fd);
  OwnedDescriptor& same = held;
  held = std::move(same);
  EXPECT_EQ(held.get(), other_fd) << "a move to itself keeps the descriptor";
  EXPECT_TRUE(IsOpen(other_fd));
  held.reset();
  EXPECT_FALSE(IsOpen(other_fd));
  EXPECT_FALSE(held.is_open());
}

TEST(OwnedDescriptorTest, AReleasedOneIsTheCallersToClose) {
  int fd = OpenNull();
  ASSERT_GE(fd, 0);
  int released = -1;
  {
    OwnedDescriptor held(fd);
    released = held.release();
    EXPECT_FALSE(held.is_open());
  }
  EXPECT_EQ(released, fd);
  EXPECT_TRUE(IsOpen(fd));
  ::close(fd);
  OwnedDescriptor none(-5);
  EXPECT_FALSE(none.is_open()) << "a failed open's -1 (or any negative) is no descriptor";
  EXPECT_EQ(none.get(), -1);
}

TEST(OwnedDescriptorTest, CloseReportsAndGivesTheDescriptorUpEitherWay) {
  int fd = OpenNull();
  ASSERT_GE(fd, 0);
  OwnedDescriptor good(fd);
  EXPECT_TRUE(good.close());
  EXPECT_FALSE(good.is_open());
  EXPECT_FALSE(IsOpen(fd));
  EXPECT_TRUE(good.close()) << "nothing left to close is no failure";

  OwnedDescriptor bad(ClosedNumber());
  errno = 0;
  EXPECT_FALSE(bad.close());
  EXPECT_EQ(errno, EBADF) << "the cause, for the caller's message";
  EXPECT_FALSE(bad.is_open()) << "never tried twice";
}

// A failure on its way out closes its descriptors as it goes; the cause it reports must stay.
TEST(OwnedDescriptorTest, TheSilentCloseKeepsErrno) {
  {
    OwnedDescriptor failing(ClosedNumber());
    errno = ENOSPC;
  }
  EXPECT_EQ(errno, ENOSPC);
  OwnedDescriptor held(ClosedNumber());
  errno = EIO;
  held.reset(OpenNull());
  EXPECT_EQ(errno, EIO);
  EXPECT_TRUE(held.is_open());
}

}  // namespace
}  // namespace tovmu
