// Text from outside the program (a database name from the configuration, a file name, a path
// typed on the command line) as the program prints it in a report or a message on a terminal:
// every control code in a visible form, so that no such text can clear the operator's screen,
// move the cursor, ring the bell or start a terminal command. The forms are those of `cat -v`:
// code c below 32 as "^" and the character c + 64 (ESC "^[", CR "^M", BEL "^G", LF "^J"), DEL
// as "^?", and the codes 128-159, which a terminal in an 8-bit mode takes for controls too, as
// "M-" and the form of c - 128 (a lone byte of those in a UTF-8 text, a C1 control's second
// byte among them, included). Every other byte stays as it is. Only what is printed takes this
// form: the files keep the bytes themselves. The screens draw such codes as code-page-437
// glyphs instead (cp437.h).
#pragma once

#include <string>
#include <string_view>

namespace tovmu {

// Appends the visible form of `text` to `shown`.
void AppendVisible(std::string_view text, std::string& shown);

// The visible form of `text`.
inline std::string VisibleText(std::string_view text) {
  std::string shown;
  AppendVisible(text, shown);
  return shown;
}

}  // namespace tovmu
