// Turns what the terminal delivers, already split by ncurses into characters and named keys,
// into BIOS keys. Holds the one piece of state that needs it: an Esc followed at once by a
// letter or digit is Alt with that key; an Esc with nothing right behind it is Esc. Which named
// key a terminal's escape sequence stands for is the key map's (terminal_keymap.h).
#pragma once

#include <optional>
#include <vector>

#include "platform/key.h"

namespace tovmu {

class KeyDecoder {
 public:
  // A typed character (Unicode; control characters as their codes).
  void feed_char(char32_t character, std::vector<Key>& out);
  // A key that the key map has already named.
  void feed_key(Key key, std::vector<Key>& out);
  // Nothing more is waiting: an Esc still held is the Esc key.
  void end_of_input(std::vector<Key>& out);

 private:
  void decode_char(char32_t character, std::vector<Key>& out);
  void release_escape(std::vector<Key>& out);

  bool escape_held_ = false;
};

// The BIOS key of Alt with a letter (either case) or digit, Esc then Tab as Shift-Tab (the
// Linux console's back-tab); nothing for other characters.
std::optional<Key> AltKeyOf(char32_t character);

}  // namespace tovmu
