/*
 * Text goes straight into screen memory through a small writer class that turns every position
 * into one running cell index. The print functions convert a 1-based row and column, or the
 * cursor's, to that index and then store one character after another. The writer alone decides
 * whether a cell exists and which attribute it gets, so the loops need no range tests of their
 * own. The cursor is read and left alone.
 */
#include "support/text_writers.h"

#include <cstdint>

namespace tovmu {
namespace {

// Where the writers store: screen memory as a run of cells, an attribute rule, and the
// refusal of every cell outside that run.
class CellWriter {
 public:
  CellWriter(TextScreen& screen, int attribute)
      : cells_(screen.cells()), attribute_(static_cast<std::uint8_t>(attribute & 0xFF)) {}

  // Stores one character at a cell index; false once the index is past the last cell.
  bool put(std::int64_t index, std::uint8_t character) {
    // False tells the caller to stop, since later indexes are higher still. A negative index is
    // skipped but answers true, because the characters after it may still reach the first cell.
    if (index >= TextScreen::kCells) {
      return false;
    }
    if (index >= 0) {
      Cell& cell = cells_[index];
      std::uint8_t attribute = attribute_ == kKeepAttribute ? CellAttribute(cell) : attribute_;
      cell = MakeCell(character, attribute);
    }
    return true;
  }

  // Stores the text's characters from a cell index on.
  void put_text(std::int64_t index, std::string_view text) {
    for (char c : text) {
      if (!put(index++, static_cast<std::uint8_t>(c))) {
        return;
      }
    }
  }

 private:
  Cell* cells_;
  std::uint8_t attribute_;
};

// Computed in 64 bits so that extreme row numbers do not overflow. With 80 columns, row 2, column
// 3 gives 1 * 80 + 2 = 82.
std::int64_t CellIndex(std::int64_t row, std::int64_t column) {
  return (row - 1) * TextScreen::kColumns + (column - 1);
}

template <typename Element>
void PrintElements(DirectVideo& video, std::span<const Element> array, int first, int row_count,
                   int start, int width, int attribute) {
  TextScreen& screen = video.screen();
  CellWriter writer(screen, attribute);
  std::int64_t row_start = CellIndex(screen.cursor().row, screen.cursor().column);
  const int rows = row_count & 0xFF;
  for (int r = 0; r < rows; ++r, row_start += TextScreen::kColumns) {
    std::int64_t element = std::int64_t{first} + r;
    std::string_view text;
    if (element >= 0 && element < static_cast<std::int64_t>(array.size())) {
      text = array[static_cast<std::size_t>(element)];
    }
    for (std::int64_t k = 0; k < width; ++k) {
      // With start 0 the first position is -1, which shows a blank, and the element's first
      // character follows in the second cell.
      std::int64_t position = std::int64_t{start} - 1 + k;
      bool in_text = position >= 0 && position < static_cast<std::int64_t>(text.size());
      char c = in_text ? text[static_cast<std::size_t>(position)] : ' ';
      // The first cell past the screen ends the whole print, as rows further down start at higher
      // indexes.
      if (!writer.put(row_start + k, static_cast<std::uint8_t>(c))) {
        return;
      }
    }
  }
}

}  // namespace

void PrintAt(DirectVideo& video, std::string_view text, int row, int column, int attribute) {
  CellWriter(video.screen(), attribute).put_text(CellIndex(row, column), text);
}

void PrintAtCursor(DirectVideo& video, std::string_view text, int attribute) {
  TextScreen& screen = video.screen();
  const CursorState& cursor = screen.cursor();
  CellWriter(screen, attribute).put_text(CellIndex(cursor.row, cursor.column), text);
}

void PrintLines(DirectVideo& video, std::span<const std::string> array, int first, int row_count,
                int start, int width, int attribute) {
  PrintElements(video, array, first, row_count, start, width, attribute);
}
void PrintLines(DirectVideo& video, std::span<const Line> array, int first, int row_count,
                int start, int width, int attribute) {
  PrintElements(video, array, first, row_count, start, width, attribute);
}

}  // namespace tovmu
