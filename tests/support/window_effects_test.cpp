#include "support/window_effects.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "video_fixture.h"

namespace tovmu {
namespace {

using testing::VideoFixture;

// What a refresh showed of the watched window: its viewport's size and place, or that it was
// closed by then.
struct Step {
  int rows, columns, row, column;
  bool open = true;

  bool operator==(const Step&) const = default;
};

void PrintTo(const Step& step, std::ostream* out) {
  if (!step.open) {
    *out << "(closed)";
    return;
  }
  *out << step.rows << "x" << step.columns << " at " << step.row << "," << step.column;
}

constexpr Step kClosed{0, 0, 0, 0, false};

// A started 25 x 80 system that records the watched window at every refresh.
struct Effects {
  Effects() : system(fixture.video) {
    VwInitStatus status{-9};
    VwInit(system, 25, 80, status);
    EXPECT_EQ(status, VwInitStatus::kStarted);
    system.set_refresh_observer([this] {
      if (!system.is_open(watched)) {
        steps.push_back(kClosed);
        return;
      }
      Step step{};
      VwGetSize(system, watched, step.rows, step.columns);
      VwGetPos(system, watched, step.row, step.column);
      steps.push_back(step);
    });
  }

  int open(int top, int left, int bottom, int right) {
    VwOpenStatus status{-9};
    VwOpen(system, 25, 80, top, left, bottom, right, watched, status);
    EXPECT_EQ(status, VwOpenStatus::kOpened);
    // Yellow on cyan, so that every step of an effect shows on the blank virtual screen.
    VwSetColor(system, watched, 14, 3);
    VwClear(system, watched);
    return watched;
  }

  VideoFixture fixture;
  VirtualWindows system;
  int watched = 0;
  std::vector<Step> steps;
};

TEST(WindowEffectsTest, TheHelpWindowExplodesInFifteenStepsAndAFinalRefresh) {
  Effects e;
  const int h = e.open(6, 10, 17, 70);
  WEXPLODE(e.system, h);
  const std::vector<Step> kExpected = {
      {1, 1, 12, 40},  {3, 5, 11, 38},  {5, 9, 10, 36},  {7, 13, 9, 34},  {9, 17, 8, 32},
      {11, 21, 7, 30}, {12, 25, 6, 28}, {12, 29, 6, 26}, {12, 33, 6, 24}, {12, 37, 6, 22},
      {12, 41, 6, 20}, {12, 45, 6, 18}, {12, 49, 6, 16}, {12, 53, 6, 14}, {12, 57, 6, 12},
      {12, 61, 6, 10},  // the final refresh at full size
  };
  EXPECT_EQ(e.steps, kExpected);
  // Every step changed the screen, so every step was presented as a frame of its own.
  EXPECT_EQ(e.fixture.display().frames(), 16);
}

TEST(WindowEffectsTest, TheHelpWindowCollapsesInFifteenStepsThenCloses) {
  Effects e;
  const int h = e.open(6, 10, 17, 70);
  WCOLLAPS(e.system, h);
  const std::vector<Step> kExpected = {
      {12, 61, 6, 10}, {10, 57, 7, 12}, {8, 53, 8, 14},  {6, 49, 9, 16},
      {4, 45, 10, 18}, {2, 41, 11, 20}, {1, 37, 12, 22}, {1, 33, 12, 24},
      {1, 29, 12, 26}, {1, 25, 12, 28}, {1, 21, 12, 30}, {1, 17, 12, 32},
      {1, 13, 12, 34}, {1, 9, 12, 36},  {1, 5, 12, 38},  kClosed,
  };
  EXPECT_EQ(e.steps, kExpected);
  EXPECT_EQ(e.system.stacking_order(), std::vector<int>{0});
  EXPECT_EQ(e.system.bytes_held(), 8000u);
  EXPECT_EQ(e.fixture.text(12, 1, 80), std::string(80, ' '));
}

TEST(WindowEffectsTest, AOneCellWindowAndTheVirtualScreen) {
  struct Case {
    const char* name;
    bool explode;
    int top, left, bottom, right;  // top 0: the virtual screen
    std::vector<Step> steps;
  };
  const std::vector<Step> screen_steps(21, Step{25, 80, 1, 1});
  const Case kCases[] = {
      {"1 x 1 explodes", true, 4, 7, 4, 7, {{1, 1, 4, 7}, {1, 1, 4, 7}}},
      {"1 x 1 collapses", false, 4, 7, 4, 7, {{1, 1, 4, 7}, kClosed}},
      // 12 rows and 20 double columns to the centre: 20 repaints and the final one.
      {"the virtual screen explodes", true, 0, 0, 0, 0, screen_steps},
      {"the virtual screen collapses", false, 0, 0, 0, 0, screen_steps},
  };
  for (const Case& c : kCases) {
    Effects e;
    const int h = c.top == 0 ? 0 : e.open(c.top, c.left, c.bottom, c.right);
    if (c.explode) {
      WEXPLODE(e.system, h);
    } else {
      WCOLLAPS(e.system, h);
    }
    EXPECT_EQ(e.steps, c.steps) << c.name;
    EXPECT_TRUE(e.system.is_open(0)) << c.name;
  }
}

TEST(WindowEffectsTest, StepsThatChangeNothingOnScreenAreNotPresentedAgain) {
  Effects e;
  e.fixture.fill_pattern();
  WEXPLODE(e.system, 0);
  EXPECT_EQ(e.steps.size(), 21u);
  EXPECT_EQ(e.fixture.display().frames(), 1);  // the screen went blank once, then stayed so

  const int h = e.open(6, 10, 17, 70);
  WEXPLODE(e.system, h);
  EXPECT_EQ(e.fixture.display().frames(), 1 + 16);
  WCOLLAPS(e.system, h);  // its first step shows the window as it already is
  EXPECT_EQ(e.fixture.display().frames(), 1 + 16 + 15);
}

TEST(WindowEffectsTest, FrameAndTitleSurroundEveryIntermediateViewport) {
  Effects e;
  const int h = e.open(6, 10, 17, 70);
  VwSetFrame(e.system, h, 4, 15, 4);
  VwSetTitle(e.system, h, "TOVMU Help Screen", 4, 7);
  VwPrint(e.system, h, "Home/End");
  std::vector<std::string> second_step;
  int refreshes = 0;
  e.system.set_refresh_observer([&] {
    if (++refreshes == 2) {  // 3 x 5 at row 11, column 38
      for (int row = 10; row <= 14; ++row) {
        second_step.push_back(e.fixture.text(row, 37, 7));
      }
    }
  });
  WEXPLODE(e.system, h);
  // The buffer's top-left shows, cut at the right; the title keeps width - 2 characters.
  const std::vector<std::string> kExpected = {
      "\xD5\xCDTOV\xCD\xB8",          "\xB3Home/\xB3", "\xB3     \xB3", "\xB3     \xB3",
      "\xD4\xCD\xCD\xCD\xCD\xCD\xBE",
  };
  EXPECT_EQ(second_step, kExpected);
}

TEST(WindowEffectsTest, AWindowThatIsNotOpenIsLeftAlone) {
  Effects e;
  WEXPLODE(e.system, 3);
  WCOLLAPS(e.system, 3);
  WEXPLODE(e.system, 16);
  WCOLLAPS(e.system, -1);
  EXPECT_TRUE(e.steps.empty());
  EXPECT_EQ(e.fixture.display().frames(), 0);
}

}  // namespace
}  // namespace tovmu
