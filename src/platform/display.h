// The display: presents the screen memory to someone and turns their input into BIOS keys.
// The terminal display talks to a real terminal, the no-terminal display stands in where there
// is none; the tests' headless display (tests/harness/headless_display.h) plays a script of
// keys. The machine (machine.h) decides when to present and when to wait.
#pragma once

#include <chrono>

#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace tovmu {

class Display {
 public:
  virtual ~Display() = default;

  // Shows the screen memory as it is now; shows nothing when nothing changed.
  virtual void present(const TextScreen& screen) = 0;

  // Shows the screen memory as one frame of an animation: presented now, and not followed by
  // the next frame before the display's frame interval has passed, so that every step of the
  // animation is seen. A display without a frame rate just presents.
  virtual void present_frame(const TextScreen& screen) { present(screen); }

  // Waits up to `timeout` for input (a negative timeout waits without limit) and puts the
  // keys that arrived into the keyboard. Returning without a key is allowed.
  virtual void read_input(Keyboard& keyboard, std::chrono::milliseconds timeout) = 0;

  // Called at every step of the program's work, often: a display may present and take input
  // here now and then (at most about 60 times a second), never on every call. In between it
  // may read its input ahead, to note when each byte arrived.
  virtual void idle_step(const TextScreen& screen, Keyboard& keyboard) = 0;

  // The program pauses for about `duration` (a wait for clock ticks). A display that notes
  // when each byte of its input arrives goes on reading meanwhile, so that keys typed during
  // the pause are told apart by their times when the next read decodes them, and returns when
  // the time is up. By default it returns at once, and the clock's own sleep makes the pause.
  virtual void pause(std::chrono::nanoseconds duration) { static_cast<void>(duration); }

  virtual void beep() = 0;

  // Asks the terminal to mark pastes (bracketed paste) while `on`, so that a paste arrives as
  // text (key_decoder.h) rather than as keys. A display without pastes ignores it.
  virtual void set_bracketed_paste(bool on) { static_cast<void>(on); }

  // The time the program sees, for what it does after a while without keys (the editor's
  // recovery copy): the steady clock, or the display's own clock where it keeps one.
  virtual std::chrono::nanoseconds now() const {
    return std::chrono::steady_clock::now().time_since_epoch();
  }

  // Whether the display shows colours (the PC's colour or monochrome adapter).
  virtual bool has_colour() const = 0;
};

}  // namespace tovmu
