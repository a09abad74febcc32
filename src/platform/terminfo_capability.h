// A terminal's string capability as terminfo gives it, for the terminal display and its key map
// (terminal_display.h, terminal_keymap.h), once curses has read the terminal's entry.
#pragma once

namespace tovmu {

// The capability's string, or nullptr where the terminal has none (terminfo answers -1 for a
// name that is not a string capability).
const char* StringCapability(const char* name);

}  // namespace tovmu
