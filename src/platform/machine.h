// The machine the program runs on: screen memory, keyboard buffer, clock and the display that
// presents them. Every key read and every step of long work goes through here, which is where
// the quit key is noticed and where presenting happens lazily.
#pragma once

#include <chrono>
#include <optional>

#include "platform/clock.h"
#include "platform/display.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace tovmu {

class Machine {
 public:
  Machine(Display& display, Clock& clock) : display_(display), clock_(clock) {}
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  TextScreen& screen() { return screen_; }
  const TextScreen& screen() const { return screen_; }
  Keyboard& keyboard() { return keyboard_; }
  Clock& clock() { return clock_; }
  Display& display() { return display_; }
  bool has_colour() const { return display_.has_colour(); }

  // The check between two steps of the program: lets the display present and take input now
  // and then, and throws QuitKeyPressed when F1 is pending while the trap is armed. Cheap.
  void step();

  // A waiting key, or nothing; never blocks.
  std::optional<Key> poll_key();
  // The waiting key without taking it; never blocks.
  std::optional<Key> peek_key();
  // Presents the screen and blocks until a key arrives. A burst's Alt key (keyboard.h) comes
  // whole only when it is one of `alt_keys_in_use`.
  Key wait_key(AltKeysInUse alt_keys_in_use = {});
  // The same, with the keys taken as `reading` says (keyboard.h): pasted keys it does not take
  // are dropped, and the wait goes on.
  Key wait_key(const KeyReading& reading);
  // Presents the screen and waits at most `timeout` for input; for loops that poll.
  void wait_for_input(std::chrono::milliseconds timeout);
  // Presents the screen, then waits at most `timeout` for a key taken as `reading` says: the
  // key, or nothing when the time ran out first.
  std::optional<Key> wait_key_for(std::chrono::milliseconds timeout, const KeyReading& reading);
  // The time the program sees (display.h).
  std::chrono::nanoseconds now() const { return display_.now(); }
  // Presents the screen now.
  void present() { display_.present(screen_); }
  // Presents the screen as one frame of an animation (display.h), paced to the frame rate.
  void present_frame() { display_.present_frame(screen_); }
  void beep() { display_.beep(); }
  // Waits until the clock's tick changes; the display goes on reading its input meanwhile.
  void wait_for_next_tick();

 private:
  void check_quit();
  // Moves input that has already arrived into the keyboard when it is empty; never blocks.
  void take_waiting_input();

  TextScreen screen_;
  Keyboard keyboard_;
  Display& display_;
  Clock& clock_;
};

}  // namespace tovmu
