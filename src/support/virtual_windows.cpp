/*
 * Keeps a stack of text windows in memory and paints them onto the text screen. Each window owns a
 * buffer of cells; printing changes that buffer, except for codes 7 and 11, which act on the
 * machine at once. The rest shows only when refresh composes the windows, bottom to top, into one
 * composite and copies it to screen memory. init has to succeed before open can, because it
 * creates handle 0, the virtual screen, and the composite. Positions are stored from 0, while the
 * calls that place windows and cursors take them from 1. Cell memory goes through allocate and
 * release, which keep the running total.
 */
#include "support/virtual_windows.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <new>

#include "support/cell_rectangle.h"

namespace tovmu {
namespace {

// The largest buffer one window may have: its size, rounded up to whole 16-byte paragraphs,
// must be a 16-bit number.
constexpr long kMaxBufferBytes = 65535;
// VwBufferBytes leaves room for 16 bytes of bookkeeping beside the cells.
constexpr long kMaxSizedBytes = 65504;
// VwBufferBytes adds this to the cell bytes. At its limit that gives 65504 + 16 = 65520, which is
// 4095 whole paragraphs and still a 16-bit number.
constexpr int kBookkeepingBytes = 16;

// The shape the cursor gets back at shutdown is counted from the cell height; the display here
// answers as a VGA, whose text cells the BIOS reports as 8 scan lines high.
constexpr int kCellHeight = 8;

constexpr int kTabStop = 8;

// Frame sets in the order top-left, top, top-right, left, right, bottom-left, bottom,
// bottom-right (code page 437). Sets 5-9 are spare and hold character 0.
enum FramePart { kTopLeft, kTop, kTopRight, kLeft, kRight, kBottomLeft, kBottom, kBottomRight };
// Indexed by frame type minus 1, since type 0 means no frame. set_frame admits only 0 to
// kVwFrameSets, which keeps the index inside the table.
constexpr std::uint8_t kFrameSets[kVwFrameSets][8] = {
    {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9},  // 1 single line
    {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC},  // 2 double line
    {0xD6, 0xC4, 0xB7, 0xBA, 0xBA, 0xD3, 0xC4, 0xBD},  // 3 double vertical, single horizontal
    {0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE},  // 4 single vertical, double horizontal
    {},
    {},
    {},
    {},
    {},
};

constexpr bool Valid(int value) {
  return value >= 1 && value <= 255;
}

// A buffer's bytes, or -1 when it is too large for one window.
constexpr long BufferBytes(int rows, int columns) {
  long bytes = static_cast<long>(rows) * columns * 2;
  // Because of the rounding, 65520 bytes is the most that passes: 65522 would round up to 65536
  // and be refused. The caller gets the unrounded count.
  long rounded = (bytes + 15) / 16 * 16;
  return rounded > kMaxBufferBytes ? -1 : bytes;
}

}  // namespace

// --- the system object -------------------------------------------------------------------

VirtualWindows::Window* VirtualWindows::window(int handle) {
  // The pointer leads into windows_, so it must not be kept across a close of this handle, an init
  // or a shutdown.
  return is_open(handle) ? &*windows_[handle] : nullptr;
}

const VirtualWindows::Window* VirtualWindows::window(int handle) const {
  return is_open(handle) ? &*windows_[handle] : nullptr;
}

// Row and column count from 0 here, unlike those of locate.
std::optional<Cell> VirtualWindows::buffer_cell(int handle, int row, int column) const {
  const Window* w = window(handle);
  if (w == nullptr || row < 0 || row >= w->bufferHeight || column < 0 || column >= w->bufferWidth) {
    return std::nullopt;
  }
  return w->buffer[static_cast<std::size_t>(row) * w->bufferWidth + column];
}

std::optional<std::pair<int, int>> VirtualWindows::buffer_cursor(int handle) const {
  const Window* w = window(handle);
  if (w == nullptr) {
    return std::nullopt;
  }
  return std::pair{w->cursorRow, w->cursorColumn};
}

// Lists the handles from bottom to top. The first empty place ends the list, because close_handle
// never leaves a gap between used places.
std::vector<int> VirtualWindows::stacking_order() const {
  std::vector<int> order;
  for (std::uint8_t handle : stacking_) {
    if (handle == kEmptyPlace) {
      break;
    }
    order.push_back(handle);
  }
  return order;
}

std::optional<std::vector<Cell>> VirtualWindows::allocate(std::size_t cells) {
  const std::size_t bytes = cells * sizeof(Cell);
  // Subtracting from the limit, instead of adding to the total, keeps a huge request from wrapping
  // round. It relies on bytes_held_ never being above memory_limit_.
  if (bytes > memory_limit_ - bytes_held_) {
    return std::nullopt;
  }
  try {
    std::vector<Cell> buffer(cells);
    bytes_held_ += bytes;
    return buffer;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

void VirtualWindows::release(std::vector<Cell>& buffer) {
  bytes_held_ -= buffer.size() * sizeof(Cell);
  // Swapping with an empty vector gives the memory back, which clear() would not promise. The
  // buffer is then empty, so releasing it again subtracts 0; release_everything needs that when
  // there is no composite yet.
  std::vector<Cell>().swap(buffer);
}

void VirtualWindows::close_handle(int handle) {
  // The handle must be open. The buffer is released before the reset, since destroying the window
  // first would lose its size and leave bytes_held_ too high.
  release(windows_[handle]->buffer);
  windows_[handle].reset();
  auto place = std::find(stacking_.begin(), stacking_.end(), handle);
  if (place != stacking_.end()) {
    // Moves the windows above down one place, so the used places stay together: 0, 3, 1, 2 without
    // 3 becomes 0, 1, 2. refresh and open both depend on this.
    std::copy(place + 1, stacking_.end(), place);
    stacking_.back() = kEmptyPlace;
  }
}

void VirtualWindows::release_everything() {
  for (int handle = kVwHandles - 1; handle >= 0; --handle) {
    if (windows_[handle]) {
      close_handle(handle);
    }
  }
  stacking_.fill(kEmptyPlace);
  release(composite_);
  screen_rows_ = 0;
  screen_columns_ = 0;
}

// --- writing into a buffer ---------------------------------------------------------------

void VirtualWindows::store_character(Window& w, std::uint8_t character) {
  w.buffer[static_cast<std::size_t>(w.cursorRow) * w.bufferWidth + w.cursorColumn] =
      MakeCell(character, w.textAttribute);
  // The wrap happens as soon as the last column is filled, not when the next character comes. The
  // cursor therefore always names a cell inside the buffer, which the store above needs because it
  // checks nothing.
  if (++w.cursorColumn >= w.bufferWidth) {
    new_line(w);
  }
}

void VirtualWindows::new_line(Window& w) {
  w.cursorColumn = 0;
  if (w.cursorRow + 1 < w.bufferHeight) {
    ++w.cursorRow;
    return;
  }
  // In the last row the cursor row stays and the contents move up one row instead; the top row is
  // lost. With a buffer one row high the copy moves nothing and the fill blanks that row.
  auto last_row = w.buffer.end() - w.bufferWidth;
  std::copy(w.buffer.begin() + w.bufferWidth, w.buffer.end(), w.buffer.begin());
  std::fill(last_row, w.buffer.end(), w.blank());
}

void VirtualWindows::teletype(std::uint8_t character) {
  if (character == 7) {
    video_.machine().beep();
    return;
  }
  // The teletype writes at the hardware cursor, keeping the cell's colour, and moves on as the
  // BIOS does: to the next row after column 80, scrolling the screen up after the last row.
  TextScreen& screen = video_.screen();
  CursorState& cursor = screen.cursor();
  // The hardware cursor may stand off the screen; clamping keeps the cell read and written here
  // inside screen memory.
  int row = std::clamp(cursor.row, 1, TextScreen::kRows);
  int column = std::clamp(cursor.column, 1, TextScreen::kColumns);
  const std::uint8_t attribute = CellAttribute(screen.at(row, column));
  screen.set(row, column, MakeCell(character, attribute));
  if (++column > TextScreen::kColumns) {
    column = 1;
    if (++row > TextScreen::kRows) {
      row = TextScreen::kRows;
      Cell* cells = screen.cells();
      std::copy(cells + TextScreen::kColumns, cells + TextScreen::kCells, cells);
      std::fill(cells + TextScreen::kCells - TextScreen::kColumns, cells + TextScreen::kCells,
                MakeCell(' ', attribute));
    }
  }
  cursor.row = row;
  cursor.column = column;
}

void VirtualWindows::print_character(Window& w, std::uint8_t character) {
  switch (character) {
    case 7:
    // Code 11 is written as a character at the hardware cursor and leaves the window's buffer
    // alone, so a later refresh can paint over it.
    case 11:
      teletype(character);
      return;
    // Moves back without erasing, and stops at the first column instead of going up a row.
    case 8:
      if (w.cursorColumn > 0) {
        --w.cursorColumn;
      }
      return;
    case 9: {
      if (w.cursorColumn + 1 >= w.bufferWidth) {
        new_line(w);
        return;
      }
      // Blanks up to the next multiple of 8: from column 5 that is 0 + 8 - 5 = 3. They can wrap:
      // in a buffer 10 wide, a tab at column 8 stores 8 blanks, two in this row and six in the
      // next.
      const int blanks = w.cursorColumn / kTabStop * kTabStop + kTabStop - w.cursorColumn;
      for (int i = 0; i < blanks; ++i) {
        store_character(w, ' ');
      }
      return;
    }
    case 10: {
      // new_line returns to column 0, but a line feed alone keeps its column, so the column is put
      // back. Code 13 does the other half.
      const int column = w.cursorColumn;
      new_line(w);
      w.cursorColumn = column;
      return;
    }
    // Blanks the buffer but leaves the cursor where it is, as clear does.
    case 12:
      std::fill(w.buffer.begin(), w.buffer.end(), w.blank());
      return;
    case 13:
      w.cursorColumn = 0;
      return;
    default:
      store_character(w, character);
  }
}

// --- composing ---------------------------------------------------------------------------

void VirtualWindows::put_cells(int row, int column, int count, const Cell* source, Cell fill) {
  // The composite counts from 0; rectangles count from 1.
  const CellRectangle wanted{row + 1, column + 1, row + 1, column + count};
  // Everything drawn is clipped here, so compose may pass cells beyond the virtual screen. A count
  // of 0 makes an empty rectangle and draws nothing.
  const CellRectangle kept = Intersection(AreaOf(screen_rows_, screen_columns_), wanted);
  if (kept.empty()) {
    return;
  }
  Cell* out = composite_.data() + static_cast<std::size_t>(kept.top - 1) * screen_columns_ +
              (kept.left - 1);
  if (source == nullptr) {
    std::fill(out, out + kept.width(), fill);
    return;
  }
  // Skips as many source cells as were clipped on the left: column -2 gives wanted.left -1 and
  // kept.left 1, so the copy starts at the third cell.
  const Cell* in = source + (kept.left - wanted.left);
  std::copy(in, in + kept.width(), out);
}

void VirtualWindows::compose(const Window& w) {
  // The viewport shows the buffer's top left part, and blanks where it is larger: 20 columns over
  // a buffer of 12 take 12 cells and then 8 blanks.
  const int shown_columns = std::min(w.viewportWidth, w.bufferWidth);
  for (int k = 0; k < w.viewportHeight; ++k) {
    const int row = w.screenRow + k;
    if (k < w.bufferHeight) {
      const Cell* line = w.buffer.data() + static_cast<std::size_t>(k) * w.bufferWidth;
      put_cells(row, w.screenColumn, shown_columns, line, 0);
      put_cells(row, w.screenColumn + shown_columns, w.viewportWidth - shown_columns, nullptr,
                w.blank());
    } else {
      put_cells(row, w.screenColumn, w.viewportWidth, nullptr, w.blank());
    }
  }

  // The frame lies outside the viewport, so it needs a spare column on each side and two spare
  // rows. On 80 columns a viewport 79 wide gets none, but its title is still drawn.
  const bool framed = w.frameType != 0 && screen_columns_ - w.viewportWidth >= 2 &&
                      w.screenColumn >= 1 && screen_rows_ - w.viewportHeight >= 2;
  if (framed) {
    if (w.screenRow == 0) {
      return;  // no row above for the frame's top: neither frame nor title
    }
    const std::uint8_t* set = kFrameSets[w.frameType - 1];
    auto part = [&](FramePart p) { return MakeCell(set[p], w.frameAttribute); };
    const int above = w.screenRow - 1;
    const int below = w.screenRow + w.viewportHeight;
    const int left = w.screenColumn - 1;
    const int right = w.screenColumn + w.viewportWidth;
    put_cells(above, left, 1, nullptr, part(kTopLeft));
    put_cells(above, w.screenColumn, w.viewportWidth, nullptr, part(kTop));
    put_cells(above, right, 1, nullptr, part(kTopRight));
    for (int row = w.screenRow; row < below; ++row) {
      put_cells(row, left, 1, nullptr, part(kLeft));
      put_cells(row, right, 1, nullptr, part(kRight));
    }
    put_cells(below, left, 1, nullptr, part(kBottomLeft));
    put_cells(below, w.screenColumn, w.viewportWidth, nullptr, part(kBottom));
    put_cells(below, right, 1, nullptr, part(kBottomRight));
  }

  // Drawn after the frame, so it replaces part of the top edge. One cell stays free at each end: a
  // viewport 10 wide shows at most 8 characters. set_title's cut to kVwTitleLength keeps the loop
  // inside the array.
  if (!w.title.empty() && w.screenRow >= 1 && w.viewportWidth > 2) {
    const int length = std::min(static_cast<int>(w.title.size()), w.viewportWidth - 2);
    std::array<Cell, kVwTitleLength> title{};
    for (int i = 0; i < length; ++i) {
      title[i] = MakeCell(static_cast<std::uint8_t>(w.title[i]), w.titleAttribute);
    }
    put_cells(w.screenRow - 1, w.screenColumn + 1, length, title.data(), 0);
  }
}

// --- the members behind the routines -----------------------------------------------------

VwInitStatus VirtualWindows::init(int rows, int columns) {
  // Comes before the checks, so even a refused init closes every window and leaves the system
  // stopped.
  release_everything();
  if (!Valid(rows) || !Valid(columns)) {
    return VwInitStatus::kInvalidDimension;
  }
  if (BufferBytes(rows, columns) < 0) {
    return VwInitStatus::kBufferTooLarge;
  }
  const std::size_t cells = static_cast<std::size_t>(rows) * columns;
  std::optional<std::vector<Cell>> screen = allocate(cells);
  if (!screen) {
    return VwInitStatus::kNoMemory;
  }
  std::optional<std::vector<Cell>> composite = allocate(cells);
  if (!composite) {
    // Without this the first buffer would be freed but still counted in bytes_held_.
    release(*screen);
    return VwInitStatus::kNoMemory;
  }
  Window& w = windows_[0].emplace();
  w.bufferHeight = w.viewportHeight = rows;
  w.bufferWidth = w.viewportWidth = columns;
  w.buffer = std::move(*screen);
  std::fill(w.buffer.begin(), w.buffer.end(), w.blank());
  composite_ = std::move(*composite);
  // The virtual screen takes the bottom place, so refresh paints it first and the other windows
  // cover it.
  stacking_[0] = 0;
  screen_rows_ = rows;
  screen_columns_ = columns;
  cell_height_ = kCellHeight;
  return VwInitStatus::kStarted;
}

VwOpenStatus VirtualWindows::open(int rows, int columns, const CellRectangle& viewport,
                                  int& handle) {
  if (!running()) {
    return VwOpenStatus::kNoFreePlace;
  }
  // Used places have no gaps, so the first free one is just above the top window: a new window
  // opens in front.
  auto place = std::find(stacking_.begin(), stacking_.end(), kEmptyPlace);
  if (place == stacking_.end()) {
    return VwOpenStatus::kNoFreePlace;
  }
  // 16 places hold the virtual screen and at most 15 windows, so a free place means a free
  // handle.
  int free_handle = 1;
  while (free_handle < kVwHandles && windows_[free_handle]) {
    ++free_handle;
  }
  assert(free_handle < kVwHandles && "a free place without a free handle");
  // Set before the dimensions are checked, so later refusals change it too; only the status tells
  // whether a window was opened.
  handle = free_handle;
  // Counted as right - (left - 1), not with the rectangle's own width, which would call a
  // reversed rectangle empty before its coordinates were checked.
  const int width = viewport.right - (viewport.left - 1);
  const int height = viewport.bottom - (viewport.top - 1);
  // The viewport is not compared with the virtual screen or the buffer: put_cells clips what hangs
  // over, and compose fills what the buffer lacks.
  if (!Valid(rows) || !Valid(columns) || !Valid(viewport.top) || !Valid(viewport.left) ||
      !Valid(viewport.bottom) || !Valid(viewport.right) || width < 1 || height < 1) {
    return VwOpenStatus::kInvalidDimension;
  }
  if (BufferBytes(rows, columns) < 0) {
    return VwOpenStatus::kBufferTooLarge;
  }
  std::optional<std::vector<Cell>> buffer = allocate(static_cast<std::size_t>(rows) * columns);
  if (!buffer) {
    return VwOpenStatus::kNoMemory;
  }
  // Nothing can be refused from here on, so a window and its stacking place come into being
  // together.
  Window& w = windows_[free_handle].emplace();
  w.bufferHeight = rows;
  w.bufferWidth = columns;
  w.buffer = std::move(*buffer);
  std::fill(w.buffer.begin(), w.buffer.end(), w.blank());
  w.viewportWidth = width;
  w.viewportHeight = height;
  w.screenRow = viewport.top - 1;
  w.screenColumn = viewport.left - 1;
  *place = static_cast<std::uint8_t>(free_handle);
  return VwOpenStatus::kOpened;
}

void VirtualWindows::close(int handle) {
  // Handle 0 is the virtual screen, which only init and shutdown release.
  if (handle == 0 || !is_open(handle)) {
    return;
  }
  close_handle(handle);
}

void VirtualWindows::shutdown() {
  if (!running()) {
    return;
  }
  const int height = cell_height_;
  release_everything();
  CursorState& cursor = video_.screen().cursor();
  // The bottom two scan lines: 6 and 7 for a height of 8. The cursor is made visible again because
  // refresh hides it.
  cursor.start_line = height - 2;
  cursor.stop_line = height - 1;
  cursor.visible = true;
}

void VirtualWindows::refresh() {
  if (!running()) {
    return;
  }
  // Later windows overwrite earlier ones in the composite, which is what makes them overlap. The
  // first empty place ends the loop.
  for (std::uint8_t handle : stacking_) {
    const Window* w = window(handle);
    if (w == nullptr) {
      break;
    }
    compose(*w);
  }
  TextScreen& screen = video_.screen();
  // Only the part common to both screens is copied: a virtual screen 100 columns wide shows its
  // first 80, and a smaller one leaves the rest of the display untouched.
  const int rows = std::min(screen_rows_, TextScreen::kRows);
  const int columns = std::min(screen_columns_, TextScreen::kColumns);
  for (int row = 0; row < rows; ++row) {
    const Cell* in = composite_.data() + static_cast<std::size_t>(row) * screen_columns_;
    std::copy(in, in + columns, screen.cells() + TextScreen::IndexOf(row + 1, 1));
  }
  screen.cursor().visible = false;
  ++refreshes_;
  // Called last, so the observer finds the screen, the hidden cursor and the count already up to
  // date.
  if (observer_) {
    observer_();
  }
}

void VirtualWindows::set_frame(int handle, int frame_type, int foreground, int background) {
  Window* w = movable_window(handle);
  if (w == nullptr || frame_type < 0 || frame_type > kVwFrameSets) {
    return;
  }
  w->frameType = frame_type;
  w->frameAttribute = TextAttribute(foreground, background);
}

void VirtualWindows::set_title(int handle, std::string_view title, int foreground, int background) {
  Window* w = movable_window(handle);
  if (w == nullptr) {
    return;
  }
  w->title = std::string(title.substr(0, kVwTitleLength));
  w->titleAttribute = TextAttribute(foreground, background);
}

void VirtualWindows::set_colour(int handle, int foreground, int background) {
  if (Window* w = window(handle)) {
    // Cells already in the buffer keep their attributes; characters printed later take the new
    // one.
    w->textAttribute = TextAttribute(foreground, background);
  }
}

void VirtualWindows::locate(int handle, int row, int column) {
  Window* w = window(handle);
  if (w == nullptr) {
    return;
  }
  // Row and column are judged separately, so row 0 with column 5 moves only the column. Refusing
  // values beyond the buffer keeps the cursor valid for store_character.
  if (Valid(row) && row <= w->bufferHeight) {
    w->cursorRow = row - 1;
  }
  if (Valid(column) && column <= w->bufferWidth) {
    w->cursorColumn = column - 1;
  }
}

void VirtualWindows::clear(int handle) {
  if (Window* w = window(handle)) {
    std::fill(w->buffer.begin(), w->buffer.end(), w->blank());
  }
}

void VirtualWindows::print(int handle, std::string_view text) {
  Window* w = window(handle);
  if (w == nullptr) {
    return;
  }
  for (char c : text) {
    print_character(*w, static_cast<std::uint8_t>(c));
  }
}

void VirtualWindows::print_line(int handle, std::string_view text) {
  Window* w = window(handle);
  if (w == nullptr) {
    return;
  }
  print(handle, text);
  // A text that exactly fills the row has already wrapped, so this leaves an empty row: ten
  // characters from column 0 in a buffer 10 wide move the cursor down twice.
  new_line(*w);
}

void VirtualWindows::set_position(int handle, int row, int column) {
  Window* w = movable_window(handle);
  // The limit leaves a row below and a column to the right for the frame: with 25 rows and a
  // viewport of 5, row 20 is the last allowed and covers 20 to 24.
  if (w == nullptr || !Valid(row) || !Valid(column) || row > screen_rows_ - w->viewportHeight ||
      column > screen_columns_ - w->viewportWidth) {
    return;
  }
  w->screenRow = row - 1;
  w->screenColumn = column - 1;
}

void VirtualWindows::set_size(int handle, int rows, int columns) {
  Window* w = movable_window(handle);
  // Unlike open, this never lets the viewport outgrow the buffer. Buffer and cursor stay as they
  // are.
  if (w == nullptr || !Valid(rows) || !Valid(columns) || rows > w->bufferHeight ||
      columns > w->bufferWidth) {
    return;
  }
  w->viewportHeight = rows;
  w->viewportWidth = columns;
}

std::optional<std::pair<int, int>> VirtualWindows::position(int handle) const {
  const Window* w = window(handle);
  if (w == nullptr) {
    return std::nullopt;
  }
  return std::pair{w->screenRow + 1, w->screenColumn + 1};
}

std::optional<std::pair<int, int>> VirtualWindows::size(int handle) const {
  const Window* w = window(handle);
  if (w == nullptr) {
    return std::nullopt;
  }
  return std::pair{w->viewportHeight, w->viewportWidth};
}

// --- the routines that are more than a member's call ------------------------------------

void VwBufferBytes(int rows, int columns, std::int32_t& size, VwSizeStatus& status) {
  // Slightly stricter than BufferBytes: 180 x 182 cells take 65520 bytes, which init accepts and
  // this refuses. A refusal leaves size unchanged.
  if (!Valid(rows) || !Valid(columns) || static_cast<long>(rows) * columns * 2 > kMaxSizedBytes) {
    status = VwSizeStatus::kRefused;
    return;
  }
  // For 25 x 80 this is 4000 + 16 = 4016.
  size = rows * columns * 2 + kBookkeepingBytes;
  status = VwSizeStatus::kSized;
}

void VwsqInit(VirtualWindows& windows, int rows, int columns, VwInitStatus& status) {
  std::int32_t size = 0;
  VwSizeStatus sized = VwSizeStatus::kRefused;
  VwBufferBytes(rows, columns, size, sized);
  // A size refused here never reaches VwInit, so windows that are already open stay open.
  if (sized != VwSizeStatus::kSized) {
    status = VwInitStatus::kSizeRefused;
    return;
  }
  VwInit(windows, rows, columns, status);
}

// NOLINTNEXTLINE(readability-function-size): the routine's eight arguments, as VwOpen's
void VwsqOpen(VirtualWindows& windows, int rows, int columns, int top, int left, int bottom,
              int right, int& handle, VwOpenStatus& status) {
  std::int32_t size = 0;
  VwSizeStatus sized = VwSizeStatus::kRefused;
  VwBufferBytes(rows, columns, size, sized);
  // Returning before VwOpen leaves the caller's handle unchanged.
  if (sized != VwSizeStatus::kSized) {
    status = VwOpenStatus::kSizeRefused;
    return;
  }
  VwOpen(windows, rows, columns, top, left, bottom, right, handle, status);
}

}  // namespace tovmu
