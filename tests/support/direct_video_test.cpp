/*
 * Checks what the direct video layer reports about the monitor, when it asks the display about
 * colour, and how it packs two colours into one attribute. The display's answer is wanted once, on
 * first use, and kept from then on.
 */
#include "support/direct_video.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "support/text_writers.h"

namespace tovmu {
namespace {

// A display that counts how often it is asked about colour, and can change its answer.
class QuestionedDisplay final : public Display {
 public:
  void present(const TextScreen&) override {}
  void read_input(Keyboard&, std::chrono::milliseconds) override {}
  void idle_step(const TextScreen&, Keyboard&) override {}
  void beep() override {}
  bool has_colour() const override {
    ++questions;
    return colour;
  }

  bool colour = true;
  // Mutable so that the const has_colour() can count its calls.
  mutable int questions = 0;
};

TEST(MonitorTypeTest, ColourAndMonochromeConsoles) {
  struct Case {
    bool colour;
    int type;
    int mode;
    bool colour_monitor;
  };
  // A colour display gives type 7 in mode 3, a monochrome one type 6 in mode 7; the page layout is
  // the same for both.
  constexpr Case kCases[] = {{true, 7, 3, true}, {false, 6, 7, false}};
  for (const Case& c : kCases) {
    QuestionedDisplay display;
    display.colour = c.colour;
    ManualClock clock;
    Machine machine(display, clock);
    DirectVideo video(machine);
    EXPECT_EQ(MonitorType(video), c.type);
    EXPECT_EQ(IsColourMonitor(MonitorType(video)), c.colour_monitor);
    VideoState state = VideoInfo(video);
    EXPECT_EQ(state.mode, c.mode);
    EXPECT_EQ(state.page, 0);
    EXPECT_EQ(state.page_size, 4096);
    EXPECT_EQ(state.rows, 25);
    EXPECT_EQ(state.columns, 80);
  }
}

TEST(MonitorTypeTest, DetectsOnceOnFirstUse) {
  QuestionedDisplay display;
  ManualClock clock;
  Machine machine(display, clock);
  DirectVideo video(machine);
  EXPECT_EQ(display.questions, 0);

  PrintAt(video, "x", 1, 1, 7);  // the first write detects
  EXPECT_EQ(display.questions, 1);
  // The display now answers differently, so a type of 7 below can only come from the first
  // detection.
  display.colour = false;
  EXPECT_EQ(MonitorType(video), 7);
  EXPECT_EQ(MonitorType(video), 7);
  EXPECT_EQ(display.questions, 1);
}

TEST(TextAttributeTest, ForegroundBackgroundAndBlink) {
  struct Case {
    int foreground;
    int background;
    int attribute;
  };
  // The background goes in the high four bits, and a foreground above 15 sets the blink bit: 17 on
  // 1 is 0x80 + 0x10 + 1 = 0x91. Background 9 wraps to 1.
  constexpr Case kCases[] = {
      {7, 1, 0x17},  {15, 4, 0x4F}, {0, 7, 0x70}, {14, 3, 0x3E},
      {17, 1, 0x91}, {31, 0, 0x8F}, {7, 9, 0x17},  // background taken modulo 8
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(TextAttribute(c.foreground, c.background), c.attribute)
        << c.foreground << " on " << c.background;
  }
}

}  // namespace
}  // namespace tovmu
