#include "platform/cursor_shape.h"

#include <gtest/gtest.h>

namespace tovmu {
namespace {

TEST(CursorShape, BlockOrUnderlineFromScanLines) {
  struct Case {
    int start;
    int stop;
    bool block;
  };
  constexpr Case kCases[] = {
      {6, 7, false},    // the colour card's underline
      {5, 7, false},    //
      {4, 7, true},     // half the cell
      {0, 7, true},     // full block
      {7, 0, true},     // start below stop: drawn in two parts
      {12, 13, false},  // the monochrome card's underline
      {0, 13, true},
  };
  for (const Case& c : kCases) {
    CursorState cursor;
    cursor.start_line = c.start;
    cursor.stop_line = c.stop;
    EXPECT_EQ(IsBlockCursor(cursor), c.block) << c.start << "-" << c.stop;
  }
}

}  // namespace
}  // namespace tovmu
