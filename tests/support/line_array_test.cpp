// The line array's lines as views of the block a file was read into: reading keeps the view,
// the first change gives a line its own string, and no copy or later load is left viewing
// bytes that are gone (the sanitizer build sees any such read).
#include "support/line_array.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "support/string_array.h"

namespace tovmu {
namespace {

// An array of `capacity` lines whose first lines view the words of `text`, one per line.
LineArray Viewing(std::string_view text, int capacity) {
  TextBlock block{std::make_unique<char[]>(text.size()), text.size()};
  std::memcpy(block.bytes.get(), text.data(), text.size());
  LineStore store;
  for (std::size_t at = 0; at + 4 <= text.size(); at += 4) {  // 3 letters and a blank a word
    store.lines.push_back(Line::ViewOf({block.bytes.get() + at, 3}));
  }
  store.block = std::move(block);
  LineArray lines;
  lines.hold(std::move(store), capacity);
  return lines;
}

TEST(LineArrayTest, ViewedLinesReadInPlaceUntilOneIsChanged) {
  LineArray lines = Viewing("one two six ", 5);
  const LineArray& read = lines;
  ASSERT_EQ(read.capacity(), 5);
  EXPECT_EQ(read[1], "one");
  EXPECT_EQ(read[3], "six");
  EXPECT_EQ(read[4], "");
  const char* viewed = read[2].data();

  lines[2] += "lve";  // the first change copies the text into the line's own string
  EXPECT_EQ(read[2], "twolve");
  EXPECT_NE(read[2].data(), viewed);
  EXPECT_EQ(read[1], "one");
  EXPECT_EQ(read[3], "six");

  // Lines move by swapping, views and strings alike, and sort by their texts.
  SortStrings(lines.elements(), 1, 3, 0);
  EXPECT_EQ(read[1], "one");
  EXPECT_EQ(read[2], "six");
  EXPECT_EQ(read[3], "twolve");
}

TEST(LineArrayTest, CopiesAndReloadsLeaveNoLineViewingBytesThatAreGone) {
  std::optional<LineArray> original(Viewing("abc def ghi ", 4));
  LineArray copy = *original;
  Line line = original->elements()[2];
  original.reset();  // the block goes with the array
  EXPECT_EQ(std::as_const(copy)[4], "");
  EXPECT_EQ(std::as_const(copy)[1], "abc");
  EXPECT_EQ(std::as_const(copy)[3], "ghi");
  EXPECT_EQ(line.text(), "def");

  // Handing the block back for the next load empties the array; the block and the lines go
  // with it, for the load to write over.
  LineArray lines = Viewing("abc def ghi ", 4);
  lines[1] = "changed";
  LineStore store = lines.release();
  EXPECT_EQ(std::as_const(lines).capacity(), 0);
  ASSERT_NE(store.block.bytes, nullptr);
  EXPECT_EQ(store.block.capacity, 12U);
  ASSERT_EQ(store.lines.size(), 5U);
  EXPECT_EQ(store.lines[1].text(), "changed");
}

}  // namespace
}  // namespace tovmu
