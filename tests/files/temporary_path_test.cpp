// The temporary path: its file removed with its last owner unless kept, never by an owner
// that handed it on, and without touching errno.
#include "files/temporary_path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::ScratchDirectory;

TEST(TemporaryPathTest, TheLastOwnerRemovesItUnlessKept) {
  ScratchDirectory dir;
  dir.write("a.tmp", "a");
  dir.write("b.tmp", "b");
  dir.write("c.tmp", "c");
  {
    TemporaryPath first("a.tmp");
    TemporaryPath second(std::move(first));
    // The moved-from path is what this test looks at.
    EXPECT_TRUE(first.empty());  // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(second.path(), "a.tmp");
    TemporaryPath replaced("b.tmp");
    replaced = std::move(second);
    EXPECT_FALSE(dir.exists("b.tmp")) << "the file put out of place goes at once";
    EXPECT_TRUE(dir.exists("a.tmp"));
    TemporaryPath kept("c.tmp");
    kept.keep();
    EXPECT_TRUE(kept.empty());
  }
  EXPECT_FALSE(dir.exists("a.tmp"));
  EXPECT_TRUE(dir.exists("c.tmp"));
}

TEST(TemporaryPathTest, RemovingLeavesErrnoAsItWas) {
  ScratchDirectory dir;
  {
    TemporaryPath gone("never-made.tmp");  // the unlink fails with ENOENT
    errno = ENOSPC;
  }
  EXPECT_EQ(errno, ENOSPC);
  dir.write("x.tmp", "x");
  TemporaryPath held("x.tmp");
  errno = EIO;
  held.remove();
  EXPECT_EQ(errno, EIO);
  EXPECT_FALSE(dir.exists("x.tmp"));
  EXPECT_TRUE(held.empty());
}

}  // namespace
}  // namespace tovmu
