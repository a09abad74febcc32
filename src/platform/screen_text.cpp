/*
 * Turns screen cells into UTF-8 lines, trimming each row on the right, then the list at both ends.
 */
#include "platform/screen_text.h"

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace tovmu {
namespace {

// Codes that show nothing: NUL, the blank and the no-break space.
bool IsBlank(std::uint8_t code) {
  return code == 0 || code == ' ' || code == 0xFF;
}

std::string RowText(const TextScreen& screen, int row) {
  int last = TextScreen::kColumns;
  // Columns count from 1, so a blank row ends with last at 0 and gives the empty string that
  // ScreenLines trims by.
  while (last > 0 && IsBlank(CellCharacter(screen.at(row, last)))) {
    --last;
  }
  std::string text;
  for (int column = 1; column <= last; ++column) {
    AppendUtf8(text, GlyphOf(CellCharacter(screen.at(row, column))));
  }
  return text;
}

}  // namespace

std::vector<std::string> ScreenLines(const TextScreen& screen) {
  std::vector<std::string> lines;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    lines.push_back(RowText(screen, row));
  }
  while (!lines.empty() && lines.back().empty()) {
    lines.pop_back();
  }
  std::size_t first = 0;
  // With text in rows 3 and 5 only, five lines are left here and first stops at 2, so three
  // remain, the middle one empty.
  while (first < lines.size() && lines[first].empty()) {
    ++first;
  }
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(first));
  return lines;
}

}  // namespace tovmu
