#include "shell/word_wrap.h"

#include <algorithm>

namespace tovmu {
namespace {

void WrapParagraph(std::string_view text, std::size_t width, std::vector<std::string>& rows) {
  for (;;) {
    if (text.size() <= width) {
      rows.emplace_back(text);
      return;
    }
    // A blank at index `width` itself lets the first `width` characters stand as a row.
    std::size_t blank = text.rfind(' ', width);
    std::size_t end = blank == std::string_view::npos ? 0 : blank;
    while (end > 0 && text[end - 1] == ' ') {
      --end;
    }
    if (end == 0) {
      // No break inside the row (one long word, or blanks before it): cut at the row's end.
      rows.emplace_back(text.substr(0, width));
      text.remove_prefix(width);
    } else {
      rows.emplace_back(text.substr(0, end));
      text.remove_prefix(end);
    }
    std::size_t next_word = text.find_first_not_of(' ');
    if (next_word == std::string_view::npos) {
      return;  // only the blanks of the break were left
    }
    text.remove_prefix(next_word);
  }
}

}  // namespace

std::vector<std::string> WrapWords(std::string_view text, int width) {
  const auto row_width = static_cast<std::size_t>(std::max(width, 1));
  std::vector<std::string> rows;
  for (;;) {
    std::size_t line_end = text.find('\n');
    WrapParagraph(text.substr(0, line_end), row_width, rows);
    if (line_end == std::string_view::npos) {
      return rows;
    }
    text.remove_prefix(line_end + 1);
  }
}

void print_wrapped(Console& console, std::string_view text, RowEnd end) {
  std::string shown(text);
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 32 && c != '\n') {
      c = '?';
    }
  }
  console.locate(std::nullopt, 1);
  std::vector<std::string> rows = WrapWords(shown);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    console.print(rows[k]);
    // A row of the full width has already taken the cursor to the next row.
    if (static_cast<int>(rows[k].size()) < TextScreen::kColumns) {
      console.clear_to_row_end();
      if (k + 1 < rows.size() || end == RowEnd::kNextRow) {
        console.print_line();
      }
    }
  }
}

}  // namespace tovmu
