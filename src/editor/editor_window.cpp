/*
 * Draws the lines of the text buffer into the window and moves the window after the cursor. The
 * position lives in the shared parameter record, so a move first changes cursorLine or cursorCol,
 * then topLine or firstCol, and only then draws. Small moves scroll the cells already on the
 * screen and print the strip that came in; large ones only raise redraw_all_, which redraw_window
 * clears. Colouring of the cut comes last in each drawing, because it reads the characters back
 * from the screen.
 */
#include "editor/editor_window.h"

#include "platform/text_screen.h"
#include "support/screen_region.h"
#include "support/text_helpers.h"
#include "support/text_writers.h"

namespace tovmu {
namespace {

// The region routines' page argument for the active page.
constexpr int kActivePage = 255;
// Cursor movement keeps the cursor's column at most here; typing can take it one further.
constexpr int kMaxMoveColumn = 255;

}  // namespace

EditorWindow::EditorWindow(DirectVideo& video, Console& console, const TextBuffer& buffer,
                           EditorParams& params)
    : video_(video), console_(console), buffer_(buffer), params_(params) {}

// The view points into the buffer's own line, so it must be used before that line changes. A line
// that ends left of firstCol gives an empty view.
std::string_view EditorWindow::visible_part(int k) const {
  std::string_view line = buffer_.line(k);
  std::size_t start = static_cast<std::size_t>(params_.firstCol - 1);
  if (start >= line.size()) {
    return {};
  }
  return line.substr(start, static_cast<std::size_t>(params_.windowCols));
}

// Works from the screen cells instead of the lines, so it serves printed and scrolled cells alike,
// but only once they are in place. The characters stay as they are and just the attributes are
// rewritten.
void EditorWindow::colour_cut(int first_row, int last_row, int first_column, int last_column) {
  if (cut_column_ <= 0) {
    return;
  }
  TextScreen& screen = video_.screen();
  const auto text = static_cast<std::uint8_t>(params_.textAttr);
  const auto cut = static_cast<std::uint8_t>(cut_attribute_);
  for (int row = first_row; row <= last_row; ++row) {
    for (int column = first_column; column <= last_column; ++column) {
      const std::uint8_t c = CellCharacter(screen.at(row, column));
      // With windowLeft 1 and firstCol 11, screen column 5 holds text column 15.
      const int text_column = params_.firstCol + column - params_.windowLeft;
      const bool shown_cut = text_column > cut_column_ && c != ' ' && c != 0;
      screen.set(row, column, MakeCell(c, shown_cut ? cut : text));
    }
  }
}

void EditorWindow::redraw_window() {
  console_.show_cursor(false);
  console_.locate(params_.windowTop, params_.windowLeft);
  MouseHide(video_);
  PrintLines(video_, buffer_.elements(), params_.topLine, params_.windowRows, params_.firstCol,
             params_.windowCols, params_.textAttr);
  colour_cut(params_.windowTop, bottom_row(), params_.windowLeft, right_column());
  MouseShow(video_);
  redraw_all_ = false;
}

void EditorWindow::RedrawRow(int attribute) {
  std::string_view part = visible_part(params_.cursorLine);
  row_buffer_.assign(part);
  // visible_part has already cut the text to windowCols, so this only pads; the blanks wipe what a
  // longer line left on the row.
  row_buffer_.resize(static_cast<std::size_t>(params_.windowCols), ' ');
  console_.show_cursor(false);
  console_.locate(cursor_row(), params_.windowLeft);
  PrintAtCursor(video_, row_buffer_, attribute);
  colour_cut(cursor_row(), cursor_row(), params_.windowLeft, right_column());
}

void EditorWindow::print_typed(std::string_view text) {
  PrintAtCursor(video_, text, params_.textAttr);
  // This is the screen column of cursorCol, so the caller must not advance cursorCol before the
  // call. With windowLeft 1, firstCol 11 and cursorCol 15 the colouring starts at screen column 5.
  const int first = params_.windowLeft - params_.firstCol + params_.cursorCol;
  const int last = MinOf(right_column(), first + static_cast<int>(text.size()) - 1);
  colour_cut(cursor_row(), cursor_row(), first, last);
}

void EditorWindow::KeepCursorVisible() {
  int column = params_.cursorCol;
  if (column >= params_.firstCol + params_.windowCols) {
    // In an 80-column window, cursor column 100 gives firstCol 21, which shows columns 21 to 100.
    params_.firstCol = static_cast<std::int16_t>(column - params_.windowCols + 1);
    redraw_all_ = true;
  } else if (column < params_.firstCol) {
    // A move left puts the cursor on the right edge too, unless that would pass column 1: in 80
    // columns, cursor 100 gives 21, but cursor 50 gives 1.
    params_.firstCol = static_cast<std::int16_t>(MaxOf(1, column - params_.windowCols + 1));
    redraw_all_ = true;
  }
  int line = params_.cursorLine;
  if (line >= params_.topLine + params_.windowRows) {
    params_.topLine = static_cast<std::int16_t>(line - params_.windowRows + 1);
    redraw_all_ = true;
  } else if (line < params_.topLine) {
    params_.topLine = static_cast<std::int16_t>(line);
    redraw_all_ = true;
  }
}

void EditorWindow::FollowCursorDown(int line) {
  // The limit is applied before the narrowing to 16 bits, so the cursor cannot land past the
  // array's last line.
  params_.cursorLine = static_cast<std::int16_t>(MinOf(line, buffer_.capacity()));
  int k = params_.cursorLine - params_.topLine - params_.windowRows + 1;
  if (k <= 0) {
    return;
  }
  params_.topLine = static_cast<std::int16_t>(params_.topLine + k);
  // No row shown before would still be in view, so a scroll saves nothing. Returning here also
  // comes before MouseHide, which keeps the hide and show calls paired.
  if (k >= params_.windowRows) {
    redraw_all_ = true;
    return;
  }
  MouseHide(video_);
  ScrollRegionUp(video_, params_.windowTop, params_.windowLeft, bottom_row(), right_column(), k,
                 kActivePage);
  // The rows that came in keep the window's colours from the scroll; only characters go in.
  for (int i = 1; i <= k; ++i) {
    // Fills from the bottom row upwards, the cursor's line first. The text is not padded, so the
    // cells after a short line keep what the scroll left there.
    PrintAt(video_, visible_part(params_.cursorLine - i + 1), bottom_row() - i + 1,
            params_.windowLeft, kKeepAttribute);
  }
  colour_cut(bottom_row() - k + 1, bottom_row(), params_.windowLeft, right_column());
  MouseShow(video_);
}

void EditorWindow::FollowCursorUp(int line) {
  params_.cursorLine = static_cast<std::int16_t>(MaxOf(line, 1));
  int k = params_.topLine - params_.cursorLine;
  if (k <= 0) {
    return;
  }
  params_.topLine = static_cast<std::int16_t>(params_.topLine - k);
  if (k >= params_.windowRows) {
    redraw_all_ = true;
    return;
  }
  MouseHide(video_);
  ScrollRegionDown(video_, params_.windowTop, params_.windowLeft, bottom_row(), right_column(), k,
                   kActivePage);
  for (int i = k; i >= 1; --i) {
    PrintAt(video_, visible_part(params_.cursorLine + i - 1), params_.windowTop + i - 1,
            params_.windowLeft, params_.textAttr);
  }
  colour_cut(params_.windowTop, params_.windowTop + k - 1, params_.windowLeft, right_column());
  MouseShow(video_);
}

void EditorWindow::FollowCursorLeft(int column) {
  params_.cursorCol = static_cast<std::int16_t>(MaxOf(column, 1));
  // With firstCol 21 and column 18, k is 3, and text columns 18 to 20 come in at the left edge.
  int k = params_.firstCol - params_.cursorCol;
  if (k <= 0) {
    return;
  }
  params_.firstCol = static_cast<std::int16_t>(params_.firstCol - k);
  if (k >= params_.windowCols) {
    redraw_all_ = true;
    return;
  }
  MouseHide(video_);
  ScrollRegionRight(video_, params_.windowTop, params_.windowLeft, bottom_row(), right_column(), k,
                    kActivePage);
  console_.locate(params_.windowTop, params_.windowLeft);
  PrintLines(video_, buffer_.elements(), params_.topLine, params_.windowRows, params_.firstCol, k,
             kKeepAttribute);
  // The columns that came in kept the colours of the ones they replaced.
  colour_cut(params_.windowTop, bottom_row(), params_.windowLeft, params_.windowLeft + k - 1);
  MouseShow(video_);
}

void EditorWindow::FollowCursorRight(int column) {
  params_.cursorCol = static_cast<std::int16_t>(MinOf(column, kMaxMoveColumn));
  // With firstCol 1, 80 columns and cursor column 83, k is 3 and firstCol becomes 4.
  int k = params_.cursorCol - params_.firstCol - params_.windowCols + 1;
  if (k <= 0) {
    return;
  }
  params_.firstCol = static_cast<std::int16_t>(params_.firstCol + k);
  if (k >= params_.windowCols) {
    redraw_all_ = true;
    return;
  }
  MouseHide(video_);
  ScrollRegionLeft(video_, params_.windowTop, params_.windowLeft, bottom_row(), right_column(), k,
                   kActivePage);
  // Only the last k columns are printed: in that example text columns 81 to 83, at screen columns
  // 78 to 80 when windowLeft is 1.
  console_.locate(params_.windowTop, params_.windowLeft + params_.windowCols - k);
  PrintLines(video_, buffer_.elements(), params_.topLine, params_.windowRows,
             params_.firstCol + params_.windowCols - k, k, kKeepAttribute);
  colour_cut(params_.windowTop, bottom_row(), right_column() - k + 1, right_column());
  MouseShow(video_);
}

// Belongs after the drawing of a step, since redraw_window and RedrawRow leave the cursor hidden.
void EditorWindow::place_cursor() {
  console_.locate(cursor_row(), params_.windowLeft - params_.firstCol + params_.cursorCol);
  console_.show_cursor(true);
}

}  // namespace tovmu
