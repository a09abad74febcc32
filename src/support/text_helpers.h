// Small text and integer helpers of the editor's line handling: the indent of a line for Home
// and Enter, and the clamps of the cursor moves.
#pragma once

#include <string_view>

namespace tovmu {

// How many characters at the start of the text are blanks (32) or NULs (0).
constexpr int LeadingBlanks(std::string_view text) {
  int count = 0;
  while (count < static_cast<int>(text.size()) && (text[count] == ' ' || text[count] == '\0')) {
    ++count;
  }
  return count;
}

constexpr int TextLength(std::string_view text) {
  return static_cast<int>(text.size());
}

constexpr int MaxOf(int a, int b) {
  return a > b ? a : b;
}
constexpr int MinOf(int a, int b) {
  return a < b ? a : b;
}

}  // namespace tovmu
