// The text rules the editor's keys apply to one line: the word delimiters of the word moves,
// the sentence gap that End and the Backspace join leave after a text, and the trimming of
// trailing blanks when the cursor leaves a changed line. Leading blanks and lengths are the
// support helpers' (support/text_helpers.h).
#pragma once

#include <string>
#include <string_view>

namespace tovmu {

// The characters that end a word for Ctrl-Left and Ctrl-Right.
constexpr std::string_view kWordDelimiters = " ^*()[]-=+,.<>/\\";

// Whether text column `column` (1-based) of the line is a delimiter; a column past the end of
// the line (or before its start) holds no character and counts as one.
constexpr bool IsDelimiterColumn(std::string_view line, int column) {
  if (column < 1 || column > static_cast<int>(line.size())) {
    return true;
  }
  return kWordDelimiters.find(line[static_cast<std::size_t>(column - 1)]) != std::string_view::npos;
}

// The blanks put after a text when the cursor goes to its end: 2 after ".", "!" or "?", none
// after a blank or for an empty text, 1 after anything else.
constexpr int SentenceGap(std::string_view text) {
  if (text.empty()) {
    return 0;
  }
  switch (text.back()) {
    case '.':
    case '!':
    case '?':
      return 2;
    case ' ':
      return 0;
    default:
      return 1;
  }
}

// Removes the trailing blanks (code 32 only; NULs stay).
inline void TrimTrailingBlanks(std::string& line) {
  std::size_t end = line.find_last_not_of(' ');
  line.erase(end == std::string::npos ? 0 : end + 1);
}

}  // namespace tovmu
