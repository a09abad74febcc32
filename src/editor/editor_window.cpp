#include "editor/editor_window.h"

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

std::string_view EditorWindow::visible_part(int k) const {
  std::string_view line = buffer_.line(k);
  std::size_t start = static_cast<std::size_t>(params_.firstCol - 1);
  if (start >= line.size()) {
    return {};
  }
  return line.substr(start, static_cast<std::size_t>(params_.windowCols));
}

void EditorWindow::mark_cut(int first_row, int last_row) {
  if (cut_column_ <= 0) {
    return;
  }
  const int first =
      MaxOf(params_.windowLeft, params_.windowLeft - params_.firstCol + cut_column_ + 1);
  if (first <= right_column()) {
    PaintRegion(video_, first_row, first, last_row, right_column(), cut_attribute_);
  }
}

void EditorWindow::redraw_window() {
  console_.show_cursor(false);
  console_.locate(params_.windowTop, params_.windowLeft);
  MouseHide(video_);
  PrintLines(video_, buffer_.elements(), params_.topLine, params_.windowRows, params_.firstCol,
             params_.windowCols, params_.textAttr);
  mark_cut(params_.windowTop, bottom_row());
  MouseShow(video_);
  redraw_all_ = false;
}

void EditorWindow::RedrawRow(int attribute) {
  std::string_view part = visible_part(params_.cursorLine);
  row_buffer_.assign(part);
  row_buffer_.resize(static_cast<std::size_t>(params_.windowCols), ' ');
  console_.show_cursor(false);
  console_.locate(cursor_row(), params_.windowLeft);
  PrintAtCursor(video_, row_buffer_, attribute);
  if (attribute != kKeepAttribute) {
    mark_cut(cursor_row(), cursor_row());
  }
}

void EditorWindow::print_typed(std::string_view text) {
  PrintAtCursor(video_, text, params_.textAttr);
  mark_cut(cursor_row(), cursor_row());
}

void EditorWindow::KeepCursorVisible() {
  int column = params_.cursorCol;
  if (column >= params_.firstCol + params_.windowCols) {
    params_.firstCol = static_cast<std::int16_t>(column - params_.windowCols + 1);
    redraw_all_ = true;
  } else if (column < params_.firstCol) {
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
  params_.cursorLine = static_cast<std::int16_t>(MinOf(line, buffer_.capacity()));
  int k = params_.cursorLine - params_.topLine - params_.windowRows + 1;
  if (k <= 0) {
    return;
  }
  params_.topLine = static_cast<std::int16_t>(params_.topLine + k);
  if (k >= params_.windowRows) {
    redraw_all_ = true;
    return;
  }
  MouseHide(video_);
  ScrollRegionUp(video_, params_.windowTop, params_.windowLeft, bottom_row(), right_column(), k,
                 kActivePage);
  // The rows that came in keep the window's colours from the scroll; only characters go in.
  for (int i = 1; i <= k; ++i) {
    PrintAt(video_, visible_part(params_.cursorLine - i + 1), bottom_row() - i + 1,
            params_.windowLeft, kKeepAttribute);
  }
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
  mark_cut(params_.windowTop, params_.windowTop + k - 1);
  MouseShow(video_);
}

void EditorWindow::FollowCursorLeft(int column) {
  params_.cursorCol = static_cast<std::int16_t>(MaxOf(column, 1));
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
  if (cut_column_ > 0) {
    // The columns that came in kept the colours of the ones they replaced, which may have been
    // past the cut.
    PaintRegion(video_, params_.windowTop, params_.windowLeft, bottom_row(),
                params_.windowLeft + k - 1, params_.textAttr);
    mark_cut(params_.windowTop, bottom_row());
  }
  MouseShow(video_);
}

void EditorWindow::FollowCursorRight(int column) {
  params_.cursorCol = static_cast<std::int16_t>(MinOf(column, kMaxMoveColumn));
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
  console_.locate(params_.windowTop, params_.windowLeft + params_.windowCols - k);
  PrintLines(video_, buffer_.elements(), params_.topLine, params_.windowRows,
             params_.firstCol + params_.windowCols - k, k, kKeepAttribute);
  mark_cut(params_.windowTop, bottom_row());
  MouseShow(video_);
}

void EditorWindow::place_cursor() {
  console_.locate(cursor_row(), params_.windowLeft - params_.firstCol + params_.cursorCol);
  console_.show_cursor(true);
}

}  // namespace tovmu
