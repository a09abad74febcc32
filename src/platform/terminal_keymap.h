// Which ncurses key code stands for which BIOS key on the terminal in use. ncurses names the
// classic keys with fixed codes (KEY_F(1), KEY_UP …); the Ctrl- variants are terminfo extended
// names whose codes ncurses assigns when it loads the terminal description, and some terminals'
// descriptions lack the xterm forms their users' terminals really send. Resolve() reads all of
// that from the current ncurses screen, so it runs after newterm() and keypad().
#pragma once

#include <optional>
#include <unordered_map>

#include "platform/key.h"

namespace tovmu {

class TerminalKeymap {
 public:
  static TerminalKeymap Resolve();

  std::optional<Key> find(int curses_code) const;

 private:
  std::unordered_map<int, Key> keys_;
};

}  // namespace tovmu
