// The rename step: a step in place sees every rename first and can fail it, and the renames
// keep their meanings whatever the step does.
#include "files/rename_step.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::ScratchDirectory;

// Puts a step in place for its own lifetime and gives the earlier one back when destroyed, so
// nested ones must end in reverse order. The step holds a pointer to this object, which is why
// copying is deleted.
class RecordingStep {
 public:
  explicit RecordingStep(bool fail) {
    previous_ = SetRenameStep([this, fail](const std::string& from, const std::string& to) {
      seen_.emplace_back(from, to);
      if (fail) {
        errno = EPERM;
        return -1;
      }
      // Zero renames nothing by itself; it lets the real rename go ahead.
      return 0;
    });
  }
  ~RecordingStep() { SetRenameStep(previous_); }
  RecordingStep(const RecordingStep&) = delete;
  RecordingStep& operator=(const RecordingStep&) = delete;
  const std::vector<std::pair<std::string, std::string>>& seen() const { return seen_; }

 private:
  RenameStep previous_;
  std::vector<std::pair<std::string, std::string>> seen_;
};

TEST(RenameStepTest, BothRenamesGoThroughTheStepAndKeepTheirMeaning) {
  ScratchDirectory dir;
  dir.write("a", "A");
  dir.write("b", "B");
  dir.write("c", "C");
  RecordingStep step(false);
  EXPECT_EQ(RenameWithoutReplacingThroughStep("a", "b"), -1);
  // The step allowed this one, so the refusal comes from the rename itself, as b exists.
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(dir.read("b"), "B") << "nothing replaced";
  EXPECT_EQ(RenameWithoutReplacingThroughStep("a", "d"), 0);
  EXPECT_EQ(RenameThroughStep("c", "b"), 0);
  EXPECT_EQ(dir.read("d"), "A");
  EXPECT_EQ(dir.read("b"), "C");
  // The refused a to b is listed too, because the step runs before the rename is tried.
  EXPECT_EQ(step.seen(),
            (std::vector<std::pair<std::string, std::string>>{{"a", "b"}, {"a", "d"}, {"c", "b"}}));
}

TEST(RenameStepTest, AFailingStepRenamesNothing) {
  ScratchDirectory dir;
  dir.write("a", "A");
  RecordingStep step(true);
  EXPECT_EQ(RenameThroughStep("a", "b"), -1);
  EXPECT_EQ(errno, EPERM);
  EXPECT_EQ(RenameWithoutReplacingThroughStep("a", "c"), -1);
  EXPECT_EQ(errno, EPERM);
  EXPECT_TRUE(dir.exists("a"));
  EXPECT_FALSE(dir.exists("b"));
  EXPECT_FALSE(dir.exists("c"));
}

// A set's links and removals have steps of their own: each sees its own changes only, can fail
// them without changing anything, and the changes keep their meaning.
TEST(RenameStepTest, LinksAndRemovalsGoThroughTheirOwnSteps) {
  ScratchDirectory dir;
  dir.write("a", "A");
  dir.write("b", "B");
  std::vector<std::string> seen;
  auto failing = [&seen](const std::string& from, const std::string& to) {
    seen.push_back(from + ">" + to);
    errno = EPERM;
    return -1;
  };
  // Both steps write to the local list, so they must be put back before it goes out of scope.
  RenameStep previous_link = SetLinkStep(failing);
  RenameStep previous_removal = SetRemovalStep(failing);
  EXPECT_EQ(LinkThroughStep("a", "c"), -1);
  EXPECT_EQ(RemoveThroughStep("b"), -1);
  // Moves B to d, which the later link attempt needs as its existing name.
  EXPECT_EQ(RenameThroughStep("b", "d"), 0) << "renames are not theirs";
  // A removal has no second name, so the step gets an empty one and b is recorded as "b>".
  EXPECT_EQ(seen, (std::vector<std::string>{"a>c", "b>"}));
  EXPECT_FALSE(dir.exists("c"));
  SetLinkStep(previous_link);
  SetRemovalStep(previous_removal);

  EXPECT_EQ(LinkThroughStep("a", "d"), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(dir.read("d"), "B") << "nothing replaced";
  EXPECT_EQ(LinkThroughStep("a", "c"), 0);
  EXPECT_EQ(RemoveThroughStep("a"), 0);
  // The contents outlive the name a, so c is a full second name and not a symbolic link to it.
  EXPECT_EQ(dir.read("c"), "A");
  EXPECT_FALSE(dir.exists("a"));
}

}  // namespace
}  // namespace tovmu
