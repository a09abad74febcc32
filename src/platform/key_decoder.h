// Turns what the terminal delivers, already split by ncurses into characters and named keys,
// into BIOS keys. Holds the one piece of state that needs it: an Esc followed within the Esc
// delay by a letter or digit is Alt with that key, marked as a burst (key.h), since Esc typed
// just before the character arrives the same way; an Esc whose next byte came later than the
// delay, or with nothing behind it, is Esc. Which named key a terminal's escape sequence stands
// for is the key map's (terminal_keymap.h); when each byte arrived is the display's to note.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "platform/key.h"

namespace tovmu {

class KeyDecoder {
 public:
  // When the display read a byte from the terminal; input fed without a time arrived together.
  using Time = std::chrono::steady_clock::time_point;
  // The terminal display's wait for the rest of an escape sequence (ncurses' ESCDELAY).
  static constexpr std::chrono::milliseconds kDefaultEscapeDelay{25};

  explicit KeyDecoder(std::chrono::milliseconds escape_delay = kDefaultEscapeDelay)
      : escape_delay_(escape_delay) {}
  void set_escape_delay(std::chrono::milliseconds delay) { escape_delay_ = delay; }
  std::chrono::milliseconds escape_delay() const { return escape_delay_; }

  // A typed character (Unicode; control characters as their codes).
  void feed_char(char32_t character, std::vector<Key>& out, Time arrived = {});
  // A key that the key map has already named.
  void feed_key(Key key, std::vector<Key>& out, Time arrived = {});
  // Nothing more is waiting: an Esc still held is the Esc key.
  void end_of_input(std::vector<Key>& out);
  // When the Esc still held arrived, if one is.
  std::optional<Time> held_escape() const;

 private:
  void decode_char(char32_t character, std::vector<Key>& out, Time arrived);
  void release_escape(std::vector<Key>& out);

  std::chrono::milliseconds escape_delay_;
  bool escape_held_ = false;
  Time escape_arrived_{};
};

// The BIOS key of Alt with a letter (either case) or digit, Esc then Tab as Shift-Tab (the
// Linux console's back-tab); nothing for other characters.
std::optional<Key> AltKeyOf(char32_t character);

}  // namespace tovmu
