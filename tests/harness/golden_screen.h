// Golden operator screens: the whole 80x25 dump and attribute dump (headless_machine.h) of a
// screen in the frame, written as the rows that differ from an empty frame, and the pieces any
// golden screen is written with (a run of one attribute, rows repeated). The frame's rows
// and colours are the shell's (shell/frame.cpp); a test that spells them out once here reads as
// the rows of its own message.
#pragma once

#include <map>
#include <string>

namespace tovmu::testing {

// `count` cells of one attribute, as attribute_dump() writes them.
inline std::string Colours(int attribute, int count) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (int k = 0; k < count; ++k) {
    out += kHex[(attribute >> 4) & 15];
    out += kHex[attribute & 15];
  }
  return out;
}

// `count` copies of `row`, each ended by '\n', as dump() and attribute_dump() write rows.
inline std::string Rows(const std::string& row, int count) {
  std::string out;
  for (int k = 0; k < count; ++k) {
    out += row + "\n";
  }
  return out;
}

constexpr int kWorkColours = 0x1b;    // light cyan on blue
constexpr int kStatusColours = 0x4f;  // white on red, the status row's title

// The dump of a screen in the frame: the two title rows, then rows 3-25 as given (missing rows
// are empty), the status title from its column on row 24.
inline std::string FrameDump(const std::map<int, std::string>& rows, int title_column,
                             const std::string& title) {
  std::string out =
      "            Tovrel Door v4.02\xE1 Maintenance Utility\n"
      "                        Press 'F1' to Quit at Anytime\n";
  for (int row = 3; row <= 25; ++row) {
    std::string text;
    if (row == 24) {
      text = std::string(static_cast<std::size_t>(title_column - 1), ' ') + title;
    } else if (auto found = rows.find(row); found != rows.end()) {
      text = found->second;
    }
    out += text.substr(0, text.find_last_not_of(' ') + 1) + "\n";
  }
  return out;
}

// Its attributes: the title bar's colours, every other cell in the work colours but the status
// title's.
inline std::string FrameAttributes(int title_column, int title_length) {
  std::string out = Colours(kWorkColours, 12) + Colours(0x4e, 38) + Colours(kWorkColours, 30) +
                    "\n" + Colours(kWorkColours, 24) + Colours(0x3f, 29) +
                    Colours(kWorkColours, 27) + "\n";
  for (int row = 3; row <= 25; ++row) {
    if (row == 24) {
      out += Colours(kWorkColours, title_column - 1) + Colours(kStatusColours, title_length) +
             Colours(kWorkColours, 80 - (title_column - 1) - title_length);
    } else {
      out += Colours(kWorkColours, 80);
    }
    out += "\n";
  }
  return out;
}

}  // namespace tovmu::testing
