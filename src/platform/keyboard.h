// The keyboard buffer: keys in the order the display decoded them, and the quit-key trap.
// While the trap is armed F1 never enters the buffer; it marks a quit as pending, which the
// machine's step check turns into the end of the program. Waiting for keys is the machine's.
// An Alt key that came as Esc and a character in one burst (key.h) is that Alt key only to a
// reader that names it among the Alt keys it uses, or that takes every burst whole; to any
// other it is Esc, then the character. The keys of a bracketed paste (key.h) reach only a
// reader that takes pasted text; for every other reader they are dropped, so that a paste never
// answers a question or closes a window.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>

#include "platform/key.h"

namespace tovmu {

// The Alt keys, by scan code, that a reader of the keyboard has a use for.
using AltKeysInUse = std::span<const std::uint8_t>;

// How a reader takes the keys that depend on the reader: a burst's Alt keys and pasted text.
struct KeyReading {
  // The Alt keys the reader has a use for: those come whole from a burst.
  AltKeysInUse alt_keys_in_use{};
  // Every burst comes whole, as its Alt key: for a reader where Esc goes back to the text, so
  // that a burst is never an Esc and a letter typed into it.
  bool bursts_whole = false;
  // Pasted keys reach the reader; otherwise they are dropped.
  bool takes_pastes = false;
};

class Keyboard {
 public:
  void push(Key key);

  bool empty() const { return buffer_.empty(); }
  // The next key; a burst's Alt key not in `alt_keys_in_use` comes as Esc, and its character
  // stays waiting as the next key. Pasted keys are dropped.
  std::optional<Key> take(AltKeysInUse alt_keys_in_use = {});
  // The next key as `reading` takes it. Nothing when the buffer is empty or held only pasted
  // keys that the reader does not take (they are gone then).
  std::optional<Key> take(const KeyReading& reading);
  // The next key as the display decoded it, a burst's Alt key whole: for a reader that shows
  // keys rather than acts on them.
  std::optional<Key> take_as_decoded();
  // The key take() would give, without taking it: a burst's Alt key shows as Esc.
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
