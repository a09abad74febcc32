// The virtual window system: windows that each own an off-screen text buffer, written like a
// little console (cursor, colour, new lines, scrolling), and a viewport that shows the buffer's
// top-left part somewhere on the screen, optionally framed and titled. Nothing reaches screen
// memory until VwRefresh, which composes the virtual screen (handle 0) and every open window,
// bottom to top, off-screen and writes the result in one pass. The explode and collapse
// animations live beside it in window_effects.h.
//
// All the system's state is one VirtualWindows object, passed first to every routine; it owns
// the buffers of every window and frees them when closed, shut down or destroyed.
//
// Limits and failures. Dimensions and coordinates are valid when they are 1-255. Only
// VwBufferBytes, VwInit, VwOpen, VwsqInit and VwsqOpen report anything, through their status;
// every other routine ignores a handle that is not open (or not 0-15), handle 0 where it says
// "not 0", values out of range and a system that is not running, and changes nothing. No
// routine writes outside a window's buffer or outside screen memory, whatever it is given: a
// viewport or frame that reaches past the virtual screen is drawn only where it lies on it, and
// the part of a viewport larger than its buffer shows blanks in the window's text colour.
//
// Memory. The system holds at most the memory limit it was given (bytes of cell buffers): an
// allocation that would pass it fails as an exhausted heap would, with the status of
// "not enough memory" (kNoMemory), and a failed VwInit or VwOpen holds nothing afterwards.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/text_screen.h"
#include "support/cell_rectangle.h"
#include "support/direct_video.h"

namespace tovmu {

constexpr int kVwHandles = 16;
constexpr int kVwTitleLength = 70;
constexpr int kVwFrameSets = 9;
constexpr std::size_t kNoMemoryLimit = std::numeric_limits<std::size_t>::max();

// One window record of the window system below; the virtual screen is the record of handle 0.
// It stands outside the class so that it is complete wherever the class names it.
struct VirtualWindowRecord {
  int bufferWidth = 0;
  int bufferHeight = 0;
  std::uint8_t textAttribute = 7;
  int cursorRow = 0;  // 0-based, inside the buffer
  int cursorColumn = 0;
  std::vector<Cell> buffer;  // bufferHeight rows of bufferWidth cells
  int viewportWidth = 0;
  int viewportHeight = 0;
  int screenRow = 0;  // 0-based top-left of the viewport on the virtual screen
  int screenColumn = 0;
  int frameType = 0;  // 0: none; 1-9: frame set
  std::uint8_t frameAttribute = 0;
  std::string title;  // at most kVwTitleLength characters
  std::uint8_t titleAttribute = 0;

  Cell blank() const { return MakeCell(' ', textAttribute); }
};

// What the routines below answer in their status. The numbers are the statuses' own: a caller
// that keeps one as a number (a log, a message) sees the value the routine's description gives.
enum class VwSizeStatus : int { kSized = 0, kRefused = -1 };
enum class VwInitStatus : int {
  kStarted = 0,
  kInvalidDimension = 1,
  kNoMemory = 2,
  kBufferTooLarge = 3,
  kSizeRefused = -1,  // VwsqInit only: VwBufferBytes refused the size
};
enum class VwOpenStatus : int {
  kOpened = 0,
  kNoFreePlace = 1,
  kInvalidDimension = 2,  // or coordinate, or an empty viewport
  kNoMemory = 3,
  kBufferTooLarge = 4,
  kSizeRefused = -1,  // VwsqOpen only: VwBufferBytes refused the size
};

class VirtualWindows {
 public:
  explicit VirtualWindows(DirectVideo& video, std::size_t memory_limit = kNoMemoryLimit)
      : video_(video), memory_limit_(memory_limit) {
    stacking_.fill(kEmptyPlace);
  }
  VirtualWindows(const VirtualWindows&) = delete;
  VirtualWindows& operator=(const VirtualWindows&) = delete;

  DirectVideo& video() { return video_; }

  // Between a successful VwInit and VwShutdown.
  bool running() const { return windows_[0].has_value(); }
  // Whether the handle names the virtual screen or an open window of a running system.
  bool is_open(int handle) const {
    return handle >= 0 && handle < kVwHandles && windows_[handle].has_value();
  }
  // Bytes of cell buffers the system holds now, and the most it may hold.
  std::size_t bytes_held() const { return bytes_held_; }
  std::size_t memory_limit() const { return memory_limit_; }

  // Refreshes so far, and a call made after each one (for watching animations).
  int refreshes() const { return refreshes_; }
  void set_refresh_observer(std::function<void()> observer) { observer_ = std::move(observer); }

  // What a window holds, for tests and effects: a buffer cell (0-based row and column) and the
  // cursor; nothing when the handle is not open or the cell is outside the buffer.
  std::optional<Cell> buffer_cell(int handle, int row, int column) const;
  std::optional<std::pair<int, int>> buffer_cursor(int handle) const;
  // The handles of the stacking order, bottom (the virtual screen) to top.
  std::vector<int> stacking_order() const;

  // The work of the routines below, each described there: the routine of the same meaning
  // calls its member and gives the result back through its outputs. `viewport` is the one of
  // VwOpen, 1-based and inclusive; the positions and sizes are nothing when the handle is not
  // open.
  VwInitStatus init(int rows, int columns);
  VwOpenStatus open(int rows, int columns, const CellRectangle& viewport, int& handle);
  void close(int handle);
  void shutdown();
  void refresh();
  void set_frame(int handle, int frame_type, int foreground, int background);
  void set_title(int handle, std::string_view title, int foreground, int background);
  void set_colour(int handle, int foreground, int background);
  void locate(int handle, int row, int column);
  void clear(int handle);
  void print(int handle, std::string_view text);
  void print_line(int handle, std::string_view text);
  void set_position(int handle, int row, int column);
  void set_size(int handle, int rows, int columns);
  std::optional<std::pair<int, int>> position(int handle) const;
  std::optional<std::pair<int, int>> size(int handle) const;

 private:
  static constexpr std::uint8_t kEmptyPlace = 255;

  using Window = VirtualWindowRecord;

  Window* window(int handle);
  const Window* window(int handle) const;
  // The window of a handle that is not 0, for the routines that leave the virtual screen alone.
  Window* movable_window(int handle) { return handle == 0 ? nullptr : window(handle); }
  // A buffer of `cells` cells within the memory limit, or nothing; counted as held.
  std::optional<std::vector<Cell>> allocate(std::size_t cells);
  void release(std::vector<Cell>& buffer);
  void close_handle(int handle);
  void release_everything();

  void print_character(Window& w, std::uint8_t character);
  void store_character(Window& w, std::uint8_t character);
  void new_line(Window& w);
  // The display's own teletype output, for the bell and code 11.
  void teletype(std::uint8_t character);

  void compose(const Window& w);
  // Writes `count` cells into the composite buffer at 0-based row, column, skipping the ones
  // that fall outside it; `source` null writes `fill` instead.
  void put_cells(int row, int column, int count, const Cell* source, Cell fill);

  DirectVideo& video_;
  std::size_t memory_limit_;
  std::size_t bytes_held_ = 0;
  std::array<std::optional<Window>, kVwHandles> windows_;
  std::array<std::uint8_t, kVwHandles> stacking_{};
  std::vector<Cell> composite_;
  int screen_rows_ = 0;
  int screen_columns_ = 0;
  int cell_height_ = 0;
  int refreshes_ = 0;
  std::function<void()> observer_;
};

// The routines. Each takes the system first and answers through its reference outputs, as the
// editor's help screen and the effects call them; the work is the member's of the same meaning.

// The bytes a window buffer of rows x columns takes, with its 16 bytes of bookkeeping: when
// both are valid and rows x columns x 2 <= 65504, size = rows x columns x 2 + 16 and status
// kSized; otherwise kRefused and size unchanged.
void VwBufferBytes(int rows, int columns, std::int32_t& size, VwSizeStatus& status);

// Starts the system with a blank virtual screen of rows x columns (attribute 7). Status
// kStarted, kInvalidDimension, kNoMemory, or kBufferTooLarge (more than 65535 bytes, rounded
// up to 16). A system that was running is shut down first (screen and cursor left alone), so
// every window of it is closed.
inline void VwInit(VirtualWindows& windows, int rows, int columns, VwInitStatus& status) {
  status = windows.init(rows, columns);
}

// Opens a window with a rows x columns buffer (blank, attribute 7, cursor at its top-left, no
// frame, no title) and a viewport from screen row top, column left to bottom, right (1-based,
// inclusive); it goes on top of the stacking order. Status kOpened, kNoFreePlace (15 windows
// open, or the system is not running), kInvalidDimension (a dimension or coordinate, or an
// empty viewport), kNoMemory, kBufferTooLarge. `handle` receives the lowest free handle 1-15
// as soon as a place was found, also when a later check fails.
// NOLINTNEXTLINE(readability-function-size): the routine's eight arguments, as callers pass them
inline void VwOpen(VirtualWindows& windows, int rows, int columns, int top, int left, int bottom,
                   int right, int& handle, VwOpenStatus& status) {
  status = windows.open(rows, columns, CellRectangle{top, left, bottom, right}, handle);
}

// Frees a window (1-15); the windows above it move down one place. The screen changes at the
// next VwRefresh.
inline void VwClose(VirtualWindows& windows, int handle) {
  windows.close(handle);
}

// Closes every window and the virtual screen, frees the composite buffer, and gives the text
// cursor back as the normal underline, shown. Nothing happens when the system is not running.
inline void VwShutdown(VirtualWindows& windows) {
  windows.shutdown();
}

// Composes the virtual screen and the open windows bottom to top, each with its frame and
// title, writes the whole result to screen memory in one pass and hides the cursor. Shows
// nothing by itself: the display presents screen memory when it next does (window_effects.h
// presents each step of an animation as a frame).
inline void VwRefresh(VirtualWindows& windows) {
  windows.refresh();
}

// Frame set 0 (none) to 9, in foreground 0-31 on background 0-7; a type above 9 (or below 0)
// changes nothing. Handle not 0.
inline void VwSetFrame(VirtualWindows& windows, int handle, int frame_type, int foreground,
                       int background) {
  windows.set_frame(handle, frame_type, foreground, background);
}
// The first 70 characters of the title and their colours. Handle not 0.
inline void VwSetTitle(VirtualWindows& windows, int handle, std::string_view title, int foreground,
                       int background) {
  windows.set_title(handle, title, foreground, background);
}
// The colour of text written and of blanks from now on.
inline void VwSetColor(VirtualWindows& windows, int handle, int foreground, int background) {
  windows.set_colour(handle, foreground, background);
}
// Cursor to row, column (1-based): each taken only when valid and inside the buffer.
inline void VwLocate(VirtualWindows& windows, int handle, int row, int column) {
  windows.locate(handle, row, column);
}
// Blanks the whole buffer in the text colour; the cursor stays.
inline void VwClear(VirtualWindows& windows, int handle) {
  windows.clear(handle);
}

// Writes the text at the cursor. Codes 0-6 and 14-255 are stored with the text colour and
// advance the cursor (a new line at the buffer's right edge); 7 (the bell) and 11 go to the
// display's teletype output and leave the buffer alone; 8 moves back one column (not past the
// first); 9 writes blanks to the next multiple of 8 (a new line when at the last column); 10
// goes down a line keeping the column; 12 blanks the buffer, the cursor staying; 13 goes to
// the first column. A new line past the last row scrolls the buffer up one row, the new last
// row blank in the text colour.
inline void VwPrint(VirtualWindows& windows, int handle, std::string_view text) {
  windows.print(handle, text);
}
// As VwPrint, then a new line.
inline void VwPrintLine(VirtualWindows& windows, int handle, std::string_view text) {
  windows.print_line(handle, text);
}

// Viewport's top-left to row, column (1-based) when both are valid, row <= screen rows -
// viewport height and column <= screen columns - viewport width (room for the frame's bottom
// row and right column). Handle not 0.
inline void VwSetPos(VirtualWindows& windows, int handle, int row, int column) {
  windows.set_position(handle, row, column);
}
// Viewport of rows x columns when both are valid and within the buffer. Handle not 0.
inline void VwSetSize(VirtualWindows& windows, int handle, int rows, int columns) {
  windows.set_size(handle, rows, columns);
}
// The viewport's top-left (1-based) and size; outputs unchanged when the handle is not open.
inline void VwGetPos(const VirtualWindows& windows, int handle, int& row, int& column) {
  if (const auto place = windows.position(handle)) {
    std::tie(row, column) = *place;
  }
}
inline void VwGetSize(const VirtualWindows& windows, int handle, int& rows, int& columns) {
  if (const auto extent = windows.size(handle)) {
    std::tie(rows, columns) = *extent;
  }
}

// The entries that make the memory available first and then start the system or open a
// window. Here the window system and the rest of the program share one allocator, so there is
// nothing to give back: they check the size with VwBufferBytes (kSizeRefused when it refuses)
// and call VwInit or VwOpen.
void VwsqInit(VirtualWindows& windows, int rows, int columns, VwInitStatus& status);
// NOLINTNEXTLINE(readability-function-size): the routine's eight arguments, as VwOpen's
void VwsqOpen(VirtualWindows& windows, int rows, int columns, int top, int left, int bottom,
              int right, int& handle, VwOpenStatus& status);

}  // namespace tovmu
