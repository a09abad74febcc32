/*
 * Checks the Vw and Vwsq routines of the virtual window system against a headless machine: sizing
 * and memory limits, start and shutdown, opening and closing, printing, and the composed picture.
 * The tests start a system, open windows, change their buffers through the routines, and then read
 * either the buffer itself or, after VwRefresh, the machine's screen. Handle 0 is the virtual
 * screen that lies under all windows, and opened windows take handles 1 to 15. Positions passed to
 * the routines and read from the screen count from 1, while buffer cells and buffer cursors count
 * from 0. Table cases that need a system build a new one for each row, so no row sees what an
 * earlier one left.
 */
#include "support/virtual_windows.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "video_fixture.h"

namespace tovmu {
namespace {

using testing::VideoFixture;

// A status in a failure's message as the number the routine's description gives.
template <typename Status>
requires std::is_enum_v<Status>
void PrintTo(Status status, std::ostream* out) {
  *out << static_cast<int>(status);
}

// An attribute holds the background in its upper four bits and the foreground in the lower four:
// colours 15 on 4 give 4 * 16 + 15 = 0x4F.
constexpr int kFrameAttribute = 0x4F;  // white on red
// Colours 4 on 7 give 7 * 16 + 4 = 0x74, the pair that the title tests pass to VwSetTitle.
constexpr int kTitleAttribute = 0x74;  // red on light grey

// A started 25 x 80 window system on a headless machine, with readers for what a window's
// buffer holds.
struct Windows {
  // The status is preset to -9, so a VwInit that did not write it would fail the check instead of
  // reading an uninitialised value. A limit below 8000 bytes makes this constructor report a
  // failure, since a 25 x 80 system needs that much before any window is opened.
  explicit Windows(std::size_t limit = kNoMemoryLimit) : system(fixture.video, limit) {
    VwInitStatus status{-9};
    VwInit(system, 25, 80, status);
    EXPECT_EQ(status, VwInitStatus::kStarted);
  }

  // Opens a window and expects it to succeed; returns its handle.
  int open(int rows, int columns, int top, int left, int bottom, int right) {
    // The handle starts at -1 so that a call which reports none gives the caller a number that no
    // window has.
    int handle = -1;
    VwOpenStatus status{-9};
    VwOpen(system, rows, columns, top, left, bottom, right, handle, status);
    EXPECT_EQ(status, VwOpenStatus::kOpened);
    return handle;
  }

  // Characters of buffer row `row` (0-based), columns 0 .. length - 1.
  std::string buffer_text(int handle, int row, int length) const {
    std::string out;
    for (int c = 0; c < length; ++c) {
      // A cell that cannot be read counts as character 0, which shows up as a mismatch against the
      // expected text rather than as an access to an empty optional.
      out += static_cast<char>(CellCharacter(system.buffer_cell(handle, row, c).value_or(0)));
    }
    return out;
  }
  std::uint8_t buffer_attribute(int handle, int row, int column) const {
    return CellAttribute(system.buffer_cell(handle, row, column).value_or(0));
  }
  std::pair<int, int> cursor(int handle) const {
    // The pair -1, -1 stands for a cursor that cannot be read; no real buffer position equals it,
    // as those count from 0.
    return system.buffer_cursor(handle).value_or(std::pair{-1, -1});
  }

  // The fixture must stay declared before the system: members are built in this order and
  // destroyed in reverse, and the system is constructed from the fixture's video.
  VideoFixture fixture;
  VirtualWindows system;
};

// The size is two bytes a cell plus 16: 25 x 80 gives 4000 + 16 = 4016, and 184 x 178 gives 65504
// + 16 = 65520, the largest size accepted here. One more column would need 65872 + 16 bytes and is
// refused. A dimension of 256 is refused even when the product is small, as in 256 x 1.
TEST(VwBufferBytesTest, CellsTwiceOverPlusBookkeeping) {
  struct Case {
    int rows, columns;
    VwSizeStatus status;
    std::int32_t size;  // when sized
  };
  constexpr auto kSized = VwSizeStatus::kSized;
  constexpr auto kRefused = VwSizeStatus::kRefused;
  constexpr Case kCases[] = {
      {25, 80, kSized, 4016},  {1, 1, kSized, 18},      {184, 178, kSized, 65520},  // 65504 bytes
      {184, 179, kRefused, 0}, {200, 200, kRefused, 0}, {0, 80, kRefused, 0},
      {256, 1, kRefused, 0},   {25, -3, kRefused, 0},   {1, 255, kSized, 526},
  };
  for (const Case& c : kCases) {
    // The preset -7 is not a possible size, so the check below can tell that a refused call leaves
    // the caller's variable untouched.
    std::int32_t size = -7;
    VwSizeStatus status{-9};
    VwBufferBytes(c.rows, c.columns, size, status);
    EXPECT_EQ(status, c.status) << c.rows << " x " << c.columns;
    EXPECT_EQ(size, c.status == kSized ? c.size : -7) << c.rows << " x " << c.columns;
  }
}

// A start needs two buffers of the same size, the virtual screen and the composite one: 2 * 4000 =
// 8000 bytes for 25 x 80. The limits 8000, 7999 and 3999 therefore sit exactly at, one byte below,
// and one byte below the first half of that need.
TEST(VwInitTest, StatusesAndNothingHeldAfterAFailure) {
  struct Case {
    int rows, columns;
    std::size_t limit;
    VwInitStatus status;
  };
  using enum VwInitStatus;
  constexpr Case kCases[] = {
      {25, 80, kNoMemoryLimit, kStarted},
      {0, 80, kNoMemoryLimit, kInvalidDimension},
      {25, 256, kNoMemoryLimit, kInvalidDimension},
      {255, 255, kNoMemoryLimit, kBufferTooLarge},  // 130050 bytes
      {25, 80, 7999, kNoMemory},  // the virtual screen fits, the composite buffer not
      {25, 80, 3999, kNoMemory},  // not even the virtual screen
      {25, 80, 8000, kStarted},
  };
  for (const Case& c : kCases) {
    VideoFixture f;
    VirtualWindows windows(f.video, c.limit);
    VwInitStatus status{-9};
    VwInit(windows, c.rows, c.columns, status);
    EXPECT_EQ(status, c.status) << c.rows << " x " << c.columns << " limit " << c.limit;
    EXPECT_EQ(windows.running(), c.status == kStarted);
    // Two buffers at two bytes a cell while running, and zero after a failure: when the second
    // buffer does not fit, the first one must be given back too.
    EXPECT_EQ(windows.bytes_held(), c.status == kStarted ? 2u * c.rows * c.columns * 2 : 0u);
  }
}

// The virtual screen appears as window 0 at position 1, 1 with the full 25 x 80 size, while its
// buffer cursor rests at 0, 0. The last cell is read as well as the first, to show that the blanks
// reach the end of the buffer.
TEST(VwInitTest, TheVirtualScreenStartsBlankInLightGrey) {
  Windows w;
  EXPECT_EQ(w.system.stacking_order(), std::vector<int>{0});
  EXPECT_EQ(w.system.buffer_cell(0, 0, 0), MakeCell(' ', 7));
  EXPECT_EQ(w.system.buffer_cell(0, 24, 79), MakeCell(' ', 7));
  EXPECT_EQ(w.cursor(0), (std::pair{0, 0}));
  int row = 0, column = 0, rows = 0, columns = 0;
  VwGetPos(w.system, 0, row, column);
  VwGetSize(w.system, 0, rows, columns);
  EXPECT_EQ((std::vector{row, column, rows, columns}), (std::vector{1, 1, 25, 80}));
}

// A second VwInit on a running system drops the open window and its 4000 bytes, so the count
// returns to 8000 instead of growing. The old run is also gone when the new dimensions are
// refused, so a caller cannot count on its windows after a failed restart.
TEST(VwInitTest, StartingAgainClosesTheWindowsOfTheRunBefore) {
  Windows w;
  w.open(25, 80, 6, 10, 17, 70);
  VwInitStatus status{-9};
  VwInit(w.system, 25, 80, status);
  EXPECT_EQ(status, VwInitStatus::kStarted);
  EXPECT_EQ(w.system.stacking_order(), std::vector<int>{0});
  EXPECT_EQ(w.system.bytes_held(), 8000u);
  VwInit(w.system, 0, 80, status);  // a refused start leaves the system off, holding nothing
  EXPECT_EQ(status, VwInitStatus::kInvalidDimension);
  EXPECT_FALSE(w.system.running());
  EXPECT_EQ(w.system.bytes_held(), 0u);
}

TEST(VirtualScreenTest, TakesTextAndColourButNoFrameTitleMoveOrSize) {
  Windows w;
  VwSetColor(w.system, 0, 15, 1);
  VwClear(w.system, 0);
  VwLocate(w.system, 0, 25, 78);
  // The three letters fill columns 78 to 80 of row 25. Filling the last cell scrolls the buffer,
  // so the text is expected in row 24 and row 25 is blank.
  VwPrint(w.system, 0, "end");  // the last cell: the virtual screen scrolls like any buffer
  VwSetFrame(w.system, 0, 2, 15, 4);
  VwSetTitle(w.system, 0, "no", 4, 7);
  VwSetPos(w.system, 0, 2, 2);
  VwSetSize(w.system, 0, 10, 10);
  VwRefresh(w.system);
  EXPECT_EQ(w.fixture.text(24, 78, 3), "end");
  EXPECT_EQ(w.fixture.text(25, 1, 80), std::string(80, ' '));
  // Colours 15 on 1 make 0x1F. VwClear spreads the colour over the whole buffer; VwSetColor comes
  // first because the clear uses the colour set at that time.
  EXPECT_EQ(w.fixture.attributes(1, 1, 80), std::string(80, 0x1F));
  int rows = 0, columns = 0;
  VwGetSize(w.system, 0, rows, columns);
  EXPECT_EQ((std::pair{rows, columns}), (std::pair{25, 80}));
}

// The place is chosen before the dimensions and the memory are checked, so a refused open still
// reports handle 1. The handle alone therefore does not tell a caller that a window exists; the
// status does, and is_open(1) stays false after a refusal.
TEST(VwOpenTest, StatusesAndTheHandleReported) {
  struct Case {
    const char* name;
    int rows, columns, top, left, bottom, right;
    VwOpenStatus status;
    int handle;  // reported; -1: left as it was
  };
  using enum VwOpenStatus;
  constexpr Case kCases[] = {
      {"the help window", 25, 80, 6, 10, 17, 70, kOpened, 1},
      {"right left of left", 25, 80, 6, 30, 17, 29, kInvalidDimension, 1},
      {"bottom above top", 25, 80, 6, 10, 5, 70, kInvalidDimension, 1},
      {"one cell", 1, 1, 3, 3, 3, 3, kOpened, 1},
      {"no rows", 0, 80, 6, 10, 17, 70, kInvalidDimension, 1},
      {"256 columns", 25, 256, 6, 10, 17, 70, kInvalidDimension, 1},
      {"top 0", 25, 80, 0, 10, 17, 70, kInvalidDimension, 1},
      {"right 256", 25, 80, 6, 10, 17, 256, kInvalidDimension, 1},
      {"buffer too large", 255, 255, 6, 10, 17, 70, kBufferTooLarge, 1},
      {"too large for the memory", 25, 80, 6, 10, 17, 70, kNoMemory, 1},
  };
  for (const Case& c : kCases) {
    const bool short_of_memory = c.status == kNoMemory;
    // The system itself takes 8000 bytes, which leaves 3999 for a window that needs 25 * 80 * 2 =
    // 4000.
    Windows w(short_of_memory ? 8000 + 3999 : kNoMemoryLimit);
    int handle = -1;
    VwOpenStatus status{-9};
    VwOpen(w.system, c.rows, c.columns, c.top, c.left, c.bottom, c.right, handle, status);
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(handle, c.handle) << c.name;
    EXPECT_EQ(w.system.is_open(1), c.status == kOpened) << c.name;
    // A refused open must not add to the count. An accepted one adds two bytes for each buffer
    // cell, so the one-cell window brings it to 8002; the viewport's size plays no part.
    EXPECT_EQ(w.system.bytes_held(),
              8000u + (c.status == kOpened ? static_cast<std::size_t>(c.rows) * c.columns * 2 : 0u))
        << c.name;
  }
}

TEST(VwOpenTest, FifteenWindowsFillThePlacesAndClosedHandlesAreReusedLowestFirst) {
  Windows w;
  for (int expected = 1; expected <= 15; ++expected) {
    EXPECT_EQ(w.open(2, 2, 3, 3, 4, 4), expected);
  }
  int handle = -1;
  VwOpenStatus status{-9};
  VwOpen(w.system, 2, 2, 3, 3, 4, 4, handle, status);
  EXPECT_EQ(status, VwOpenStatus::kNoFreePlace);
  EXPECT_EQ(handle, -1);  // no place was found, so no handle is reported

  // Closed in the order 9, 4 but reopened as 4, 9: the lowest free handle is taken, not the one
  // freed last. Stacking follows the order of opening instead, so 9 ends above 15.
  VwClose(w.system, 9);
  VwClose(w.system, 4);
  EXPECT_EQ(w.open(2, 2, 3, 3, 4, 4), 4);
  EXPECT_EQ(w.open(2, 2, 3, 3, 4, 4), 9);
  EXPECT_EQ(w.system.stacking_order().back(), 9);  // the newest is on top
}

// Before VwInit there is no place to give out, so the open ends with the same status as a full
// table, and no memory is taken.
TEST(VwOpenTest, ASystemNotRunningHasNoPlaceForAWindow) {
  VideoFixture f;
  VirtualWindows windows(f.video);
  int handle = -1;
  VwOpenStatus status{-9};
  VwOpen(windows, 5, 5, 1, 1, 5, 5, handle, status);
  EXPECT_EQ(status, VwOpenStatus::kNoFreePlace);
  EXPECT_EQ(windows.bytes_held(), 0u);
}

// A size refused by the first check leaves the handle at -1, while a shortage of memory arises
// later, once a place is chosen, and reports 1. With the limit of 11999, 8000 + 4000 is one byte
// too many, but 25 x 79 needs 3950 and fits at 11950.
TEST(VwsqTest, TheEntriesCheckTheSizeThenStartOrOpen) {
  VideoFixture f;
  VirtualWindows windows(f.video, 11999);
  VwInitStatus status{-9};
  VwsqInit(windows, 200, 200, status);
  EXPECT_EQ(status, VwInitStatus::kSizeRefused);
  EXPECT_FALSE(windows.running());
  VwsqInit(windows, 25, 80, status);
  EXPECT_EQ(status, VwInitStatus::kStarted);

  int handle = -1;
  VwOpenStatus opened{-9};
  VwsqOpen(windows, 0, 80, 6, 10, 17, 70, handle, opened);
  EXPECT_EQ(opened, VwOpenStatus::kSizeRefused);
  EXPECT_EQ(handle, -1);
  VwsqOpen(windows, 25, 80, 6, 10, 17, 70, handle, opened);
  EXPECT_EQ(opened, VwOpenStatus::kNoMemory);  // one byte short of the window's 4000
  EXPECT_EQ(handle, 1);
  EXPECT_EQ(windows.bytes_held(), 8000u);
  VwsqOpen(windows, 25, 79, 6, 10, 17, 70, handle, opened);
  EXPECT_EQ(opened, VwOpenStatus::kOpened);
}

// Tab stops lie at every eighth column counted from 0. From column 8 the next stop is 16, which is
// 6 past the ten-column row, so the x lands at column 6 of the next row. From column 9, the last
// one, the tab goes to column 0 of the next row instead. Backspace only moves the cursor, so the
// old character stays until it is overwritten.
TEST(VwPrintTest, CharacterRules) {
  struct Case {
    const char* name;
    std::string text;
    std::string row0;  // buffer row 0, 10 columns
    std::string row1;
    std::pair<int, int> cursor;
  };
  const std::string blank(10, ' ');
  const Case kCases[] = {
      {"tab to column 8", "ab\tc", "ab      c ", blank, {0, 9}},
      {"tab from a tab stop", "\tx", "        x ", blank, {0, 9}},
      {"tab at the last column starts a new line",
       "123456789\tx",
       "123456789 ",
       "x         ",
       {1, 1}},
      {"tab past the right edge goes on in the next row",
       "12345678\tx",
       "12345678  ",
       "      x   ",
       {1, 7}},
      {"backspace", "ab\bX", "aX        ", blank, {0, 2}},
      {"backspace at the first column", "\bX", "X         ", blank, {0, 1}},
      {"carriage return", "abc\rX", "Xbc       ", blank, {0, 1}},
      {"line feed keeps the column", "abc\nX", "abc       ", "   X      ", {1, 4}},
      {"form feed blanks the buffer, the cursor stays", "abc\fX", "   X      ", blank, {0, 4}},
      {"the last column starts a new line", "0123456789X", "0123456789", "X         ", {1, 1}},
      {"control codes 0-6 and 14-31 are stored",
       std::string("\x01\x06\x0E\x1F", 4),
       std::string("\x01\x06\x0E\x1F", 4) + "      ",
       blank,
       {0, 4}},
  };
  for (const Case& c : kCases) {
    Windows w;
    // Buffer and viewport are both 3 x 10. The cases use two rows at most, so no scroll moves the
    // text that is checked.
    const int h = w.open(3, 10, 5, 5, 7, 14);
    VwPrint(w.system, h, c.text);
    EXPECT_EQ(w.buffer_text(h, 0, 10), c.row0) << c.name;
    EXPECT_EQ(w.buffer_text(h, 1, 10), c.row1) << c.name;
    EXPECT_EQ(w.cursor(h), c.cursor) << c.name;
  }
}

TEST(VwPrintTest, BellAndCode11GoToTheTeletypeAndLeaveTheBuffer) {
  Windows w;
  const int h = w.open(3, 10, 5, 5, 7, 14);
  // The hardware cursor is put in the last column so that the teletype's step forward shows as a
  // wrap to row 21, column 1. It is separate from the window's own cursor, which counts only the a
  // and the b.
  w.fixture.screen().cursor().row = 20;
  w.fixture.screen().cursor().column = 80;
  w.fixture.screen().set(20, 80, MakeCell('z', 0x1E));
  // The literal is split because a hexadecimal escape takes in every hex digit that follows it:
  // joined, the b would become part of the code after \x0B.
  VwPrint(w.system, h,
          "a\x07\x0B"
          "b");
  EXPECT_EQ(w.buffer_text(h, 0, 3), "ab ");
  EXPECT_EQ(w.cursor(h), (std::pair{0, 2}));
  EXPECT_EQ(w.fixture.display().beeps(), 1);
  // The teletype wrote the glyph at the hardware cursor in the cell's colour and moved on.
  EXPECT_EQ(w.fixture.screen().at(20, 80), MakeCell(11, 0x1E));
  EXPECT_EQ(w.fixture.screen().cursor().row, 21);
  EXPECT_EQ(w.fixture.screen().cursor().column, 1);
}

// The buffer holds 3 * 4 = 12 cells. Eleven characters leave the cursor on the last cell without a
// scroll; the twelfth fills it and scrolls at once, not at the next character, so a full last row
// cannot stay in place.
TEST(VwPrintTest, WritingPastTheLastCellScrollsTheBufferUpOneRow) {
  Windows w;
  const int h = w.open(3, 4, 5, 5, 7, 8);
  VwSetColor(w.system, h, 14, 1);
  VwPrint(w.system, h, "AAAABBBBCCC");
  EXPECT_EQ(w.cursor(h), (std::pair{2, 3}));
  VwPrint(w.system, h, "C");  // the last cell: the cursor goes to a new line, which scrolls
  EXPECT_EQ(w.buffer_text(h, 0, 4), "BBBB");
  EXPECT_EQ(w.buffer_text(h, 1, 4), "CCCC");
  EXPECT_EQ(w.buffer_text(h, 2, 4), "    ");
  EXPECT_EQ(w.buffer_attribute(h, 2, 0), 0x1E);  // the new row is blank in the text colour
  EXPECT_EQ(w.cursor(h), (std::pair{2, 0}));

  // The D goes into the bottom row, and the line end that VwPrintLine adds then scrolls it up to
  // the middle row.
  VwPrintLine(w.system, h, "D");
  EXPECT_EQ(w.buffer_text(h, 0, 4), "CCCC");
  EXPECT_EQ(w.buffer_text(h, 1, 4), "D   ");
  EXPECT_EQ(w.cursor(h), (std::pair{2, 0}));
}

// The first VwLocate puts the cursor at 1, 1 counted from 0, so a coordinate that is refused shows
// as a 1 left over. Row and column are judged separately: 4, 5 keeps row 1 and takes column 4,
// while 2, 11 takes the row and keeps the column.
TEST(VwLocateTest, EachCoordinateTakenOnlyWhenInsideTheBuffer) {
  struct Case {
    int row, column;
    std::pair<int, int> cursor;
  };
  constexpr Case kCases[] = {
      {1, 1, {0, 0}},  {3, 10, {2, 9}}, {4, 5, {1, 4}},  // row past the buffer: column only
      {2, 11, {1, 1}}, {0, 0, {1, 1}},  {-1, 300, {1, 1}}, {3, 0, {2, 1}},
  };
  for (const Case& c : kCases) {
    Windows w;
    const int h = w.open(3, 10, 5, 5, 7, 14);
    VwLocate(w.system, h, 2, 2);
    VwLocate(w.system, h, c.row, c.column);
    EXPECT_EQ(w.cursor(h), c.cursor) << c.row << "," << c.column;
  }
}

// The window covers rows 6 to 17 and columns 10 to 70, so it is 12 x 61. The last accepted place
// is row 25 - 12 = 13 and column 80 - 61 = 19, where it ends at row 24 and column 79 with one cell
// left for the frame. No such room is asked for above or to the left: 1, 1 is accepted.
TEST(VwSetPosTest, LimitsLeaveRoomForTheFrameBelowAndRight) {
  struct Case {
    int handle, row, column;
    bool accepted;
  };
  constexpr Case kCases[] = {
      {1, 6, 20, false}, {1, 13, 19, true},  {1, 14, 10, false}, {1, 1, 1, true},  {1, 0, 5, false},
      {1, 5, 0, false},  {1, 5, 256, false}, {0, 2, 2, false},   {2, 2, 2, false},  // not open
  };
  for (const Case& c : kCases) {
    Windows w;
    EXPECT_EQ(w.open(25, 80, 6, 10, 17, 70), 1);
    VwSetPos(w.system, c.handle, c.row, c.column);
    int row = 0, column = 0;
    VwGetPos(w.system, 1, row, column);
    const std::pair<int, int> expected = c.accepted ? std::pair{c.row, c.column} : std::pair{6, 10};
    EXPECT_EQ((std::pair{row, column}), expected) << c.handle << ": " << c.row << "," << c.column;
    VwGetPos(w.system, 0, row, column);
    EXPECT_EQ((std::pair{row, column}), (std::pair{1, 1}));
  }
}

// The window opens with a 5 x 7 viewport on a 10 x 20 buffer. A size with one bad dimension is
// refused whole, unlike VwLocate's coordinates, and the virtual screen cannot be resized.
TEST(VwSetSizeTest, NoLargerThanTheBuffer) {
  struct Case {
    int handle, rows, columns;
    bool accepted;
  };
  constexpr Case kCases[] = {
      {1, 10, 20, true},  {1, 1, 1, true},  {1, 10, 21, false},
      {1, 11, 20, false}, {1, 0, 5, false}, {0, 5, 5, false},
  };
  for (const Case& c : kCases) {
    Windows w;
    const int h = w.open(10, 20, 3, 3, 7, 9);
    VwSetSize(w.system, c.handle, c.rows, c.columns);
    int rows = 0, columns = 0;
    VwGetSize(w.system, h, rows, columns);
    EXPECT_EQ((std::pair{rows, columns}),
              (c.accepted ? std::pair{c.rows, c.columns} : std::pair{5, 7}))
        << c.handle << ": " << c.rows << " x " << c.columns;
  }
}

TEST(VwRefreshTest, FrameSetsAroundTheViewportInTheFrameColour) {
  struct Case {
    int set;
    std::string top, middle, bottom;  // rows 2, 3, 4 from column 2, six cells
  };
  // Sets 5 and 9 draw character 0 in the frame colour. Their strings need an explicit length,
  // since a plain literal would end at the first zero byte.
  const Case kCases[] = {
      {1, "\xDA\xC4\xC4\xC4\xC4\xBF", "\xB3xyzw\xB3", "\xC0\xC4\xC4\xC4\xC4\xD9"},
      {2, "\xC9\xCD\xCD\xCD\xCD\xBB", "\xBAxyzw\xBA", "\xC8\xCD\xCD\xCD\xCD\xBC"},
      {3, "\xD6\xC4\xC4\xC4\xC4\xB7", "\xBAxyzw\xBA", "\xD3\xC4\xC4\xC4\xC4\xBD"},
      {4, "\xD5\xCD\xCD\xCD\xCD\xB8", "\xB3xyzw\xB3", "\xD4\xCD\xCD\xCD\xCD\xBE"},
      {5, std::string(6, '\0'), std::string("\0xyzw\0", 6), std::string(6, '\0')},
      {9, std::string(6, '\0'), std::string("\0xyzw\0", 6), std::string(6, '\0')},
  };
  for (const Case& c : kCases) {
    Windows w;
    // The second buffer row is needed: in a one-row buffer the four letters would reach the last
    // cell and scroll out before the refresh.
    const int h = w.open(2, 4, 3, 3, 3, 6);  // the viewport shows the buffer's first row
    VwSetFrame(w.system, h, c.set, 15, 4);
    VwPrint(w.system, h, "xyzw");
    VwRefresh(w.system);
    EXPECT_EQ(w.fixture.text(2, 2, 6), c.top) << "set " << c.set;
    EXPECT_EQ(w.fixture.text(3, 2, 6), c.middle) << "set " << c.set;
    EXPECT_EQ(w.fixture.text(4, 2, 6), c.bottom) << "set " << c.set;
    EXPECT_EQ(w.fixture.attributes(2, 2, 6), std::string(6, kFrameAttribute));
    EXPECT_EQ(w.fixture.attributes(3, 2, 6), "\x4F\x07\x07\x07\x07\x4F");
    EXPECT_EQ(w.fixture.text(1, 1, 8), std::string(8, ' '));  // the virtual screen around it
    EXPECT_EQ(w.fixture.text(5, 1, 8), std::string(8, ' '));
  }
}

// The frame lies one cell outside the viewport. It is left out when it would start at screen row 0
// or column 0, or when the viewport is 79 columns wide (2 to 80) or 24 rows high (2 to 25). The
// title depends only on the row above the viewport, so it is drawn without a frame in each case
// except the one with top 1.
TEST(VwRefreshTest, FrameAndTitleConditions) {
  struct Case {
    const char* name;
    int top, left, bottom, right;
    int frame;
    bool frame_shown, title_shown;
  };
  constexpr Case kCases[] = {
      {"inside the screen", 5, 5, 7, 20, 1, true, true},
      {"at screen row 0: neither", 1, 5, 3, 20, 1, false, false},
      {"no frame: the title all the same", 5, 5, 7, 20, 0, false, true},
      {"at screen column 0: no frame, the title", 5, 1, 7, 20, 1, false, true},
      {"79 columns wide: no frame, the title", 5, 2, 7, 80, 1, false, true},
      {"24 rows high: no frame, the title", 2, 5, 25, 20, 1, false, true},
  };
  for (const Case& c : kCases) {
    Windows w;
    const int h = w.open(25, 80, c.top, c.left, c.bottom, c.right);
    VwSetFrame(w.system, h, c.frame, 15, 4);
    VwSetTitle(w.system, h, "Title", 4, 7);
    VwRefresh(w.system);
    const int above = c.top - 1;
    // With top 1 the title's row would be screen row 0, which cannot be read, so that case rests
    // on the count further down.
    if (above >= 1) {
      EXPECT_EQ(w.fixture.text(above, c.left + 1, 5) == "Title", c.title_shown) << c.name;
      EXPECT_EQ(w.fixture.attribute(above, c.left + 1) == kTitleAttribute, c.title_shown) << c.name;
      // The corner is in the column left of the viewport, which exists on the screen only from
      // left 2 on.
      if (c.left >= 2) {
        EXPECT_EQ(w.fixture.text(above, c.left - 1, 1) == "\xDA", c.frame_shown) << c.name;
      }
    }
    // Nothing of frame or title anywhere outside the viewport when neither is shown.
    if (!c.frame_shown && !c.title_shown) {
      int outside = 0;
      for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
          bool in_viewport =
              row >= c.top && row <= c.bottom && column >= c.left && column <= c.right;
          // The condition adds 1 for each cell outside the viewport that is no longer a light grey
          // blank.
          outside += !in_viewport && w.fixture.screen().at(row, column) != MakeCell(' ', 7);
        }
      }
      EXPECT_EQ(outside, 0) << c.name;
    }
  }
}

// With left at 2, right 21 gives a width of 20 and 18 title characters; right 76 gives 75, where
// 73 would fit but the stored 70 are the limit. Width 2 leaves no room for a title at all.
TEST(VwSetTitleTest, KeepsSeventyCharactersAndTheViewportShowsWidthLessTwo) {
  std::string title;
  for (int i = 0; i < 80; ++i) {
    title += static_cast<char>('A' + i % 26);
  }
  struct Case {
    int right;
    int shown;
  };
  constexpr Case kCases[] = {{76, 70}, {21, 18}, {4, 1}, {3, 0}};  // left is 2
  for (const Case& c : kCases) {
    Windows w;
    const int h = w.open(25, 80, 5, 2, 8, c.right);
    VwSetFrame(w.system, h, 2, 15, 4);
    VwSetTitle(w.system, h, title, 4, 7);
    VwRefresh(w.system);
    EXPECT_EQ(w.fixture.text(4, 3, c.shown), title.substr(0, c.shown)) << c.right;
    EXPECT_EQ(w.fixture.attributes(4, 3, c.shown), std::string(c.shown, kTitleAttribute));
    // Past the title the frame's top goes on up to its corner.
    const int width = c.right - 1;
    // The title starts one cell inside the viewport's left edge, at column 3. For right 21 it ends
    // at column 20, which leaves 20 - 1 - 18 = 1 frame cell before the corner at column 22.
    EXPECT_EQ(w.fixture.text(4, 3 + c.shown, width - 1 - c.shown),
              std::string(width - 1 - c.shown, '\xCD'))
        << c.right;
    EXPECT_EQ(w.fixture.text(4, c.right + 1, 1), "\xBB");
  }
}

// Types 10 and -1 are refused together with their colours: both the double-line corner and the
// attribute 0x4F of the first call remain.
TEST(VwSetFrameTest, TypeTenChangesNothing) {
  Windows w;
  const int h = w.open(1, 4, 3, 3, 3, 6);
  VwSetFrame(w.system, h, 2, 15, 4);
  VwSetFrame(w.system, h, 10, 14, 1);
  VwSetFrame(w.system, h, -1, 14, 1);
  VwSetFrame(w.system, 0, 1, 14, 1);  // the virtual screen has no frame
  VwRefresh(w.system);
  EXPECT_EQ(w.fixture.text(2, 2, 1), "\xC9");
  EXPECT_EQ(w.fixture.attribute(2, 2), kFrameAttribute);
  EXPECT_EQ(w.fixture.text(1, 1, 80), std::string(80, ' '));
}

TEST(VwCloseTest, ClosingTheMiddleOfThreeKeepsTheOthersInOrder) {
  Windows w;
  const int a = w.open(25, 80, 5, 5, 10, 30);
  const int b = w.open(25, 80, 7, 10, 12, 35);
  const int c = w.open(25, 80, 9, 15, 14, 40);
  // Thirty letters fit in the first row of an 80-column buffer, but each viewport is 26 columns
  // wide and shows only that many.
  VwPrint(w.system, a, std::string(30, 'a'));
  VwPrint(w.system, b, std::string(30, 'b'));
  VwPrint(w.system, c, std::string(30, 'c'));
  VwClose(w.system, b);
  EXPECT_EQ(w.system.stacking_order(), (std::vector{0, a, c}));
  EXPECT_FALSE(w.system.is_open(b));
  EXPECT_EQ(w.system.bytes_held(), 8000u + 2 * 4000u);

  VwRefresh(w.system);
  EXPECT_EQ(w.fixture.text(5, 5, 26), std::string(26, 'a'));
  EXPECT_EQ(w.fixture.text(7, 10, 5), std::string(5, ' '));  // b's place shows a's blanks
  EXPECT_EQ(w.fixture.text(9, 15, 26), std::string(26, 'c'));
  EXPECT_EQ(w.fixture.text(9, 10, 5), std::string(5, ' '));

  VwClose(w.system, 0);  // refused: the virtual screen stays
  VwClose(w.system, 16);
  EXPECT_EQ(w.system.stacking_order(), (std::vector{0, a, c}));
}

TEST(VwRefreshTest, ComposesOffScreenAndWritesOnlyAtRefresh) {
  Windows w;
  // The pattern makes the screen differ from blanks, so an early write by VwOpen or VwPrint would
  // be noticed at row 12, column 40, inside the window.
  w.fixture.fill_pattern();
  const Cell before = w.fixture.screen().at(12, 40);
  const int h = w.open(25, 80, 6, 10, 17, 70);
  VwPrint(w.system, h, "x");
  EXPECT_EQ(w.fixture.screen().at(12, 40), before);
  w.fixture.screen().cursor().visible = true;

  VwRefresh(w.system);
  EXPECT_EQ(w.system.refreshes(), 1);
  EXPECT_FALSE(w.fixture.screen().cursor().visible);
  EXPECT_EQ(w.fixture.screen().at(6, 10), MakeCell('x', 7));
  EXPECT_EQ(w.fixture.screen().at(1, 1), MakeCell(' ', 7));
  EXPECT_EQ(w.fixture.screen().at(25, 80), MakeCell(' ', 7));
  EXPECT_EQ(w.fixture.display().presents(), 0);  // a refresh only writes screen memory
}

TEST(VwRefreshTest, NothingIsWrittenOutsideTheScreenOrABuffer) {
  // Viewports that reach past the virtual screen, a viewport larger than its buffer, and a
  // virtual screen larger than the screen: each drawn where it lies on the screen, no further.
  Windows w;
  const int past = w.open(3, 10, 24, 75, 30, 90);
  VwPrint(w.system, past, std::string(10, 'p'));
  VwSetFrame(w.system, past, 1, 15, 4);
  VwSetTitle(w.system, past, "far", 4, 7);
  // A 2 x 3 buffer seen through a 4 x 8 viewport: the cells past the buffer must come out as
  // blanks in the window's colour, not as whatever lies behind them in memory. Five letters leave
  // the last cell free, so nothing scrolls.
  const int small = w.open(2, 3, 3, 3, 6, 10);
  VwSetColor(w.system, small, 14, 1);
  VwClear(w.system, small);
  VwPrint(w.system, small, "abcde");
  VwRefresh(w.system);
  // The viewport begins at column 75, so only six of the ten letters are on the screen.
  EXPECT_EQ(w.fixture.text(24, 75, 6), "pppppp");
  EXPECT_EQ(w.fixture.text(3, 3, 8), "abc     ");
  EXPECT_EQ(w.fixture.text(4, 3, 8), "de      ");
  EXPECT_EQ(w.fixture.attributes(6, 3, 8), std::string(8, 0x1E));
  EXPECT_EQ(w.fixture.text(7, 3, 8), std::string(8, ' '));
  EXPECT_EQ(w.fixture.attribute(7, 3), 0x07);

  VideoFixture f;
  f.fill_pattern();
  // The cell right of the 40-column area and the first one below its ten rows would change if rows
  // were copied as one unbroken run or one row too many were written.
  const Cell kept_right = f.screen().at(10, 41);
  const Cell kept_below = f.screen().at(11, 1);
  VirtualWindows wide(f.video);
  VwInitStatus status{-9};
  VwInit(wide, 10, 40, status);
  ASSERT_EQ(status, VwInitStatus::kStarted);
  VwRefresh(wide);
  EXPECT_EQ(f.screen().at(10, 40), MakeCell(' ', 7));
  // Rows of 40 stay rows of the screen; the rest of the screen is left as it was.
  EXPECT_EQ(f.screen().at(10, 41), kept_right);
  EXPECT_EQ(f.screen().at(11, 1), kept_below);
  // The same system restarts larger than the screen. Only its upper left 25 x 80 cells can be
  // shown, so the refresh must cut both rows and columns.
  VwInit(wide, 50, 100, status);
  ASSERT_EQ(status, VwInitStatus::kStarted);
  VwRefresh(wide);
  EXPECT_EQ(f.screen().at(25, 80), MakeCell(' ', 7));
}

TEST(VwShutdownTest, ReleasesEverythingAndGivesBackTheUnderlineCursor) {
  Windows w;
  w.open(25, 80, 6, 10, 17, 70);
  w.open(3, 3, 2, 2, 4, 4);
  VwRefresh(w.system);
  // The system's 8000 bytes, 4000 for the first window and 3 * 3 * 2 = 18 for the second.
  EXPECT_EQ(w.system.bytes_held(), 12000u + 18u);
  VwShutdown(w.system);
  EXPECT_FALSE(w.system.running());
  EXPECT_EQ(w.system.bytes_held(), 0u);
  EXPECT_TRUE(w.system.stacking_order().empty());
  const CursorState& cursor = w.fixture.screen().cursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.start_line, 6);
  EXPECT_EQ(cursor.stop_line, 7);

  // Everything after the end is ignored, and the system can start again.
  const Cell before = w.fixture.screen().at(1, 1);
  // With the system off, neither the refresh nor the print may reach the screen, which still holds
  // the last picture.
  VwRefresh(w.system);
  VwPrint(w.system, 0, "x");
  EXPECT_EQ(w.fixture.screen().at(1, 1), before);
  VwInitStatus status{-9};
  VwInit(w.system, 25, 80, status);
  EXPECT_EQ(status, VwInitStatus::kStarted);
  EXPECT_EQ(w.open(5, 5, 2, 2, 3, 3), 1);
}

TEST(VwOpenTest, AReusedHandleStartsWithoutTheOldFrameAndTitle) {
  Windows w;
  int h = w.open(1, 4, 3, 3, 3, 6);
  VwSetFrame(w.system, h, 1, 15, 4);
  VwSetTitle(w.system, h, "Old", 4, 7);
  VwClose(w.system, h);
  h = w.open(1, 4, 3, 3, 3, 6);
  // The six cells read are the top edge where the old frame and title would lie, so blanks show
  // that neither passed to the new window with handle 1.
  VwRefresh(w.system);
  EXPECT_EQ(w.fixture.text(2, 2, 6), std::string(6, ' '));
}

// Handle 1 is open, 2 and 15 are valid places without a window, and the other values lie outside 0
// to 15. Both kinds are ignored alike, and the two Get routines leave the caller's variables at
// -5.
TEST(VirtualWindowsTest, OutOfRangeHandlesChangeNothing) {
  Windows w;
  const int h = w.open(3, 10, 5, 5, 7, 14);
  for (int bad : {-1, 2, 15, 16, 255, 70000}) {
    VwSetColor(w.system, bad, 14, 1);
    VwLocate(w.system, bad, 2, 2);
    VwClear(w.system, bad);
    VwPrint(w.system, bad, "zz");
    VwPrintLine(w.system, bad, "zz");
    VwSetTitle(w.system, bad, "zz", 1, 2);
    VwSetFrame(w.system, bad, 1, 1, 2);
    VwSetPos(w.system, bad, 2, 2);
    VwSetSize(w.system, bad, 2, 2);
    VwClose(w.system, bad);
    int row = -5, column = -5;
    VwGetPos(w.system, bad, row, column);
    VwGetSize(w.system, bad, row, column);
    EXPECT_EQ((std::pair{row, column}), (std::pair{-5, -5})) << bad;
  }
  EXPECT_EQ(w.buffer_text(h, 0, 10), std::string(10, ' '));
  EXPECT_EQ(w.system.stacking_order(), (std::vector{0, h}));
}

}  // namespace
}  // namespace tovmu
