// The display of a reindex run: no terminal and no keys. It presents nothing (the index
// builder's screens land in screen memory and stay there), and at the builder's steps it stops
// the run on an ending signal and feeds the progress line with the builder's own line counter.
// The plain display of an interactive run without a terminal is NoTerminalDisplay instead.
#pragma once

#include "app/progress_line.h"
#include "platform/display.h"

namespace tovmu {

class BatchDisplay final : public Display {
 public:
  explicit BatchDisplay(ProgressLine& progress) : progress_(progress) {}

  void present(const TextScreen&) override {}
  // Nobody can answer: a wait for a key ends the database's build with a report (ProgramEnd,
  // status 1) instead of waiting for ever. A poll finds nothing, and so does a long run of
  // polls, which can only be a loop waiting for a key: it ends the same way.
  void read_input(Keyboard& keyboard, std::chrono::milliseconds timeout) override;
  // Throws BatchInterrupted after an ending signal; now and then shows the line counter.
  void idle_step(const TextScreen& screen, Keyboard& keyboard) override;
  void beep() override {}
  bool has_colour() const override { return false; }

  // The number the index builder shows after "Indexing Item :", or -1 when none is there.
  static int ShownLineCount(const TextScreen& screen);

 private:
  static constexpr long kStepsPerLook = 512;
  static constexpr long kMaxEmptyPolls = 100'000;

  ProgressLine& progress_;
  long steps_ = 0;
  long empty_polls_ = 0;
};

}  // namespace tovmu
