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
// "not enough memory", and a failed VwInit or VwOpen holds nothing afterwards.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_screen.h"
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

 private:
  static constexpr std::uint8_t kEmptyPlace = 255;

  using Window = VirtualWindowRecord;

  Window* window(int handle);
  const Window* window(int handle) const;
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

  friend void VwInit(VirtualWindows&, int, int, int&);
  friend void VwOpen(VirtualWindows&, int, int, int, int, int, int, int&, int&);
  friend void VwClose(VirtualWindows&, int);
  friend void VwShutdown(VirtualWindows&);
  friend void VwRefresh(VirtualWindows&);
  friend void VwSetFrame(VirtualWindows&, int, int, int, int);
  friend void VwSetTitle(VirtualWindows&, int, std::string_view, int, int);
  friend void VwSetColor(VirtualWindows&, int, int, int);
  friend void VwLocate(VirtualWindows&, int, int, int);
  friend void VwClear(VirtualWindows&, int);
  friend void VwPrint(VirtualWindows&, int, std::string_view);
  friend void VwPrintLine(VirtualWindows&, int, std::string_view);
  friend void VwSetPos(VirtualWindows&, int, int, int);
  friend void VwSetSize(VirtualWindows&, int, int, int);
  friend void VwGetPos(VirtualWindows&, int, int&, int&);
  friend void VwGetSize(VirtualWindows&, int, int&, int&);
};

// The bytes a window buffer of rows x columns takes, with its 16 bytes of bookkeeping: when
// both are valid and rows x columns x 2 <= 65504, size = rows x columns x 2 + 16 and status 0;
// otherwise status -1 and size unchanged.
void VwBufferBytes(int rows, int columns, std::int32_t& size, int& status);

// Starts the system with a blank virtual screen of rows x columns (attribute 7). Status 0
// started, 1 invalid dimension, 2 not enough memory, 3 buffer too large (more than 65535
// bytes, rounded up to 16). A system that was running is shut down first (screen and cursor
// left alone), so every window of it is closed.
void VwInit(VirtualWindows& windows, int rows, int columns, int& status);

// Opens a window with a rows x columns buffer (blank, attribute 7, cursor at its top-left, no
// frame, no title) and a viewport from screen row top, column left to bottom, right (1-based,
// inclusive); it goes on top of the stacking order. Status 0 opened, 1 no free place (15
// windows open, or the system is not running), 2 invalid dimension or coordinate or empty
// viewport, 3 not enough memory, 4 buffer too large. `handle` receives the lowest free handle
// 1-15 as soon as a place was found, also when a later check fails.
void VwOpen(VirtualWindows& windows, int rows, int columns, int top, int left, int bottom,
            int right, int& handle, int& status);

// Frees a window (1-15); the windows above it move down one place. The screen changes at the
// next VwRefresh.
void VwClose(VirtualWindows& windows, int handle);

// Closes every window and the virtual screen, frees the composite buffer, and gives the text
// cursor back as the normal underline, shown. Nothing happens when the system is not running.
void VwShutdown(VirtualWindows& windows);

// Composes the virtual screen and the open windows bottom to top, each with its frame and
// title, writes the whole result to screen memory in one pass and hides the cursor. Shows
// nothing by itself: the display presents screen memory when it next does (window_effects.h
// presents each step of an animation as a frame).
void VwRefresh(VirtualWindows& windows);

// Frame set 0 (none) to 9, in foreground 0-31 on background 0-7; a type above 9 (or below 0)
// changes nothing. Handle not 0.
void VwSetFrame(VirtualWindows& windows, int handle, int frame_type, int foreground,
                int background);
// The first 70 characters of the title and their colours. Handle not 0.
void VwSetTitle(VirtualWindows& windows, int handle, std::string_view title, int foreground,
                int background);
// The colour of text written and of blanks from now on.
void VwSetColor(VirtualWindows& windows, int handle, int foreground, int background);
// Cursor to row, column (1-based): each taken only when valid and inside the buffer.
void VwLocate(VirtualWindows& windows, int handle, int row, int column);
// Blanks the whole buffer in the text colour; the cursor stays.
void VwClear(VirtualWindows& windows, int handle);

// Writes the text at the cursor. Codes 0-6 and 14-255 are stored with the text colour and
// advance the cursor (a new line at the buffer's right edge); 7 (the bell) and 11 go to the
// display's teletype output and leave the buffer alone; 8 moves back one column (not past the
// first); 9 writes blanks to the next multiple of 8 (a new line when at the last column); 10
// goes down a line keeping the column; 12 blanks the buffer, the cursor staying; 13 goes to
// the first column. A new line past the last row scrolls the buffer up one row, the new last
// row blank in the text colour.
void VwPrint(VirtualWindows& windows, int handle, std::string_view text);
// As VwPrint, then a new line.
void VwPrintLine(VirtualWindows& windows, int handle, std::string_view text);

// Viewport's top-left to row, column (1-based) when both are valid, row <= screen rows -
// viewport height and column <= screen columns - viewport width (room for the frame's bottom
// row and right column). Handle not 0.
void VwSetPos(VirtualWindows& windows, int handle, int row, int column);
// Viewport of rows x columns when both are valid and within the buffer. Handle not 0.
void VwSetSize(VirtualWindows& windows, int handle, int rows, int columns);
// The viewport's top-left (1-based) and size; outputs unchanged when the handle is not open.
void VwGetPos(VirtualWindows& windows, int handle, int& row, int& column);
void VwGetSize(VirtualWindows& windows, int handle, int& rows, int& columns);

// The entries that make the memory available first and then start the system or open a
// window. Here the window system and the rest of the program share one allocator, so there is
// nothing to give back: they check the size with VwBufferBytes (status -1 when it refuses)
// and call VwInit or VwOpen.
void VwsqInit(VirtualWindows& windows, int rows, int columns, int& status);
void VwsqOpen(VirtualWindows& windows, int rows, int columns, int top, int left, int bottom,
              int right, int& handle, int& status);

}  // namespace tovmu
