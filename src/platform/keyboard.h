// The keyboard buffer: keys in the order the display decoded them, and the quit-key trap.
// While the trap is armed F1 never enters the buffer; it marks a quit as pending, which the
// machine's step check turns into the end of the program. Waiting for keys is the machine's.
#pragma once

#include <deque>
#include <optional>

#include "platform/key.h"

namespace tovmu {

class Keyboard {
 public:
  void push(Key key);

  bool empty() const { return buffer_.empty(); }
  std::optional<Key> take();
  std::optional<Key> peek() const;
  void clear() { buffer_.clear(); }

  void set_quit_trap(bool armed) { trap_armed_ = armed; }
  bool quit_trap_armed() const { return trap_armed_; }
  // A pending quit stays pending while the trap is switched off and fires once it is on again.
  bool quit_pending() const { return trap_armed_ && quit_pending_; }
  void clear_quit() { quit_pending_ = false; }

 private:
  std::deque<Key> buffer_;
  bool trap_armed_ = false;
  bool quit_pending_ = false;
};

}  // namespace tovmu
