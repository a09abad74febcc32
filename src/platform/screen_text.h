// The screen memory as lines of UTF-8 text: what stays visible of the program's last screen
// once it has ended (the usage message, the error handler's numbers), printed after the
// terminal has been given back, or on standard output when there was no terminal.
#pragma once

#include <string>
#include <vector>

#include "platform/text_screen.h"

namespace tovmu {

// The rows from the first to the last one that shows anything, each without its trailing
// blanks, glyphs as in code page 437. A blank screen gives no lines.
std::vector<std::string> ScreenLines(const TextScreen& screen);

}  // namespace tovmu
