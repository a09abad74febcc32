// The signals that matter while the terminal is in the program's hands. Handlers never draw:
// Ctrl-C cannot raise SIGINT under raw mode, so SIGINT, SIGTERM, SIGHUP and SIGQUIT come from
// kill or a hangup; each is noted and wakes the display through a pipe, and the display ends the
// run at its next call so that files close and the terminal is restored on the normal path. A
// second such signal, or a crash signal, restores the terminal from the handler (precomputed
// bytes and the saved termios, both async-signal-safe) and dies of the signal. SIGWINCH only
// notes the resize; the display resizes and redraws outside the handler.
#pragma once

#include <termios.h>

#include <csignal>
#include <string>

namespace tovmu {

class TerminalSignals {
 public:
  // Installs the handlers; throws std::runtime_error when the wake pipe cannot be made.
  // Only one instance may exist at a time.
  TerminalSignals();
  // Puts back the handlers that were there before.
  ~TerminalSignals();
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  // What the handlers write to `fd` and the termios they restore when they must restore the
  // terminal themselves. Until this is called they restore nothing.
  void arm_restore(int fd, const std::string& restore_bytes, const termios& saved);
  void disarm_restore();

  // Readable when a signal arrived since the last take_events().
  int wake_fd() const;

  struct Events {
    int end_signal = 0;  // the first ending signal received, or 0
    bool resized = false;
  };
  // Empties the wake pipe and reports what happened. An ending signal stays reported.
  Events take_events();
  // The ending signal received so far, or 0; cheap enough for every step.
  static int end_signal();
};

}  // namespace tovmu
