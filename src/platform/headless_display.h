// The display of in-process tests: plays a script of keys, counts beeps and presents, shows
// nothing. When the script has run out and the program waits for a key, the run ends with
// ScriptExhausted, so a test can never hang.
#pragma once

#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/display.h"

namespace tovmu {

class HeadlessDisplay final : public Display {
 public:
  explicit HeadlessDisplay(bool colour = true) : colour_(colour) {}

  // Keys delivered one at a time whenever the program reads the keyboard (a peek included).
  void press(Key key) { script_.push_back({key, kOnRead}); }
  // A key delivered only when the program waits for input (blocking, or with a time-out),
  // never to a bare poll or peek: so a peek finds the keyboard empty, as after a key pressed
  // once rather than held down. A program that only polls gets it after the many fruitless
  // polls that would otherwise end the run, so it cannot hang.
  void press_when_waiting(Key key) { script_.push_back({key, kOnWait}); }
  void type(std::string_view text);
  // A key that arrives while the program works: after `steps` step checks counted from the
  // moment the key before it was delivered (or from now when it is first). F1 in the middle of
  // an index build is scripted this way.
  void press_after_steps(Key key, int steps) { script_.push_back({key, steps}); }

  int beeps() const { return beeps_; }
  int presents() const { return presents_; }
  int frames() const { return frames_; }
  std::size_t keys_left() const { return script_.size(); }

  void present(const TextScreen& screen) override;
  void present_frame(const TextScreen& screen) override;
  void read_input(Keyboard& keyboard, std::chrono::milliseconds timeout) override;
  void idle_step(const TextScreen& screen, Keyboard& keyboard) override;
  void beep() override { ++beeps_; }
  bool has_colour() const override { return colour_; }

 private:
  static constexpr int kOnRead = -1;
  static constexpr int kOnWait = -2;

  struct Scripted {
    Key key;
    int steps;  // kOnRead, kOnWait, or the step countdown
  };

  void deliver(Keyboard& keyboard);

  std::deque<Scripted> script_;
  bool colour_;
  int beeps_ = 0;
  int presents_ = 0;
  int frames_ = 0;
  std::uint64_t idle_polls_ = 0;
};

}  // namespace tovmu
