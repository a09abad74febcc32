// What the editor's benchmarks share: the product lines they edit, an editor call in progress
// on a headless machine with keys fed one at a time as the operator would press them, and the
// timing of one piece of work. The manual clock makes Ctrl-Y's wait for the next tick free.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "editor/editor_params.h"
#include "editor/editor_session.h"
#include "harness/headless_machine.h"
#include "platform/key.h"
#include "product_line.h"
#include "shell/console.h"
#include "support/direct_video.h"
#include "support/line_array.h"

namespace tovmu::bench {

constexpr int kSpareLines = 100;

// An editor call in progress on a line array of `text` lines, made by `line_of`, and 100 spare
// ones.
class RunningEditor {
 public:
  explicit RunningEditor(int text, std::string (*line_of)(int) = ProductLine)
      : lines_(text + kSpareLines) {
    for (int k = 1; k <= text; ++k) {
      lines_[k] = line_of(k);
    }
    params_.windowRows = 24;
    params_.windowCols = 79;
    params_.tabWidth = 4;
    params_.textAttr = 0x17;
    session_ = std::make_unique<EditorSession>(video_, console_, lines_, params_, "STOCK.TXT");
    session_->start();
  }

  // One key as pressed once: delivered when the editor waits for it, not seen by its peeks.
  void press(Key key) {
    machine_.display().press_when_waiting(key);
    session_->step(console_.wait_key());
  }
  void press(const std::vector<Key>& sequence) {
    for (Key key : sequence) {
      press(key);
    }
  }
  void type(const std::string& text) {
    for (char c : text) {
      press(Key::Char(static_cast<std::uint8_t>(c)));
    }
  }
  // A key whose prompt reads `answer` and Enter.
  void press_and_answer(Key key, const std::string& answer) {
    machine_.display().press(key);
    machine_.display().type(answer);
    machine_.display().press(keys::kEnter);
    session_->step(console_.wait_key());
  }

  LineArray& lines() { return lines_; }
  const EditorParams& params() const { return params_; }
  const EditorState& state() const { return session_->state(); }

 private:
  testing::HeadlessMachine machine_;
  DirectVideo video_{machine_.machine()};
  Console console_{machine_.machine()};
  LineArray lines_;
  EditorParams params_;
  std::unique_ptr<EditorSession> session_;
};

}  // namespace tovmu::bench
