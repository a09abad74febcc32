/*
 * Checks the routines that put text straight into screen memory: at a given place, at the cursor,
 * and as a block of lines. Text runs on through the cells in row order, so it wraps at column 80,
 * and whatever falls before the first cell or after the last is dropped. The cursor supplies a
 * position but is never moved.
 */
#include "support/text_writers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "video_fixture.h"

namespace tovmu {
namespace {

using testing::VideoFixture;

TEST(PrintAtTest, WritesCharactersAndAttribute) {
  VideoFixture f;
  PrintAt(f.video, "Hello", 3, 10, 0x1E);
  EXPECT_EQ(f.text(3, 9, 7), " Hello ");
  EXPECT_EQ(f.attributes(3, 10, 5), std::string(5, '\x1E'));
  EXPECT_EQ(f.attribute(3, 9), 0x07);
  EXPECT_EQ(f.attribute(3, 15), 0x07);
}

TEST(PrintAtTest, KeepAttributeWritesCharactersOnly) {
  // Both 255 and -1 stand for keeping the attribute. KLM lands on cells coloured 4F, 17, 17, and
  // each colour stays where it was.
  for (int keep : {255, -1}) {
    VideoFixture f;
    PrintAt(f.video, "abcd", 1, 1, 0x4F);
    PrintAt(f.video, "xy", 1, 2, 0x17);
    PrintAt(f.video, "KLM", 1, 1, keep);
    EXPECT_EQ(f.text(1, 1, 4), "KLMd");
    EXPECT_EQ(f.attributes(1, 1, 4), "\x4F\x17\x17\x4F") << "keep value " << keep;
  }
}

TEST(PrintAtTest, WrapsPastColumn80IntoTheNextRow) {
  VideoFixture f;
  // Columns 75-80 take six characters, and the remaining four go to the start of row 2.
  PrintAt(f.video, "0123456789", 1, 75, 0x70);
  EXPECT_EQ(f.text(1, 75, 6), "012345");
  EXPECT_EQ(f.text(2, 1, 5), "6789 ");
  EXPECT_EQ(f.attributes(2, 1, 4), std::string(4, '\x70'));
}

TEST(PrintAtTest, NothingOutsideScreenMemoryIsWritten) {
  VideoFixture f;
  PrintAt(f.video, "", 5, 5, 0x70);
  EXPECT_EQ(f.attribute(5, 5), 0x07);

  PrintAt(f.video, "ABCDEFGHIJ", 25, 78, 0x70);  // the last three cells only
  EXPECT_EQ(f.text(25, 78, 3), "ABC");

  // Column 75 of row 0 is six cells before the screen's first, so A-F are dropped and G lands at
  // row 1, column 1.
  PrintAt(f.video, "ABCDEFGHIJ", 0, 75, 0x70);  // cells before the first one are skipped
  EXPECT_EQ(f.text(1, 1, 5), "GHIJ ");
}

TEST(PrintAtCursorTest, WritesAtTheCursorAndLeavesIt) {
  VideoFixture f;
  f.screen().cursor().row = 7;
  f.screen().cursor().column = 79;
  const CursorState before = f.screen().cursor();
  PrintAtCursor(f.video, "abc", 0x2A);
  EXPECT_EQ(f.text(7, 79, 2), "ab");
  EXPECT_EQ(f.text(8, 1, 1), "c");
  EXPECT_EQ(f.attribute(8, 1), 0x2A);
  EXPECT_EQ(f.screen().cursor(), before);
}

// `first` is a 0-based element index, while `start` is a 1-based character position within each
// element.
struct PrintLinesCase {
  const char* name;
  std::vector<std::string> lines;
  int first;
  int row_count;
  int start;
  int width;
  std::vector<std::string> expected;  // the rows' cells from the cursor's column on
};

// Each printed row takes exactly `width` cells, padded with blanks. Start 5 with width 3 gives
// EFG, and start 0 gives a blank for the position before the text, then ab. The closing dot is
// background, proving that nothing went past the width. A row count of 256 acts as 0, so only dots
// remain.
const PrintLinesCase kPrintLinesCases[] = {
    {"a slice", {"ABCDEFGH"}, 0, 1, 5, 3, {"EFG."}},
    {"padded with blanks", {"ABCDEFGH"}, 0, 1, 7, 5, {"GH   ."}},
    {"start past the end", {"ABC"}, 0, 1, 9, 4, {"    ."}},
    {"empty element", {""}, 0, 1, 1, 4, {"    ."}},
    {"rows below each other", {"one", "two", "three"}, 0, 3, 1, 5, {"one  .", "two  .", "three."}},
    {"from a later element", {"x", "ab", "cd"}, 1, 2, 2, 2, {"b .", "d ."}},
    {"elements past the array", {"ab"}, 0, 2, 1, 3, {"ab .", "   ."}},
    {"row count taken as low byte", {"ab"}, 0, 256, 1, 3, {"...."}},
    {"start before the text", {"abc"}, 0, 1, 0, 3, {" ab."}},
};

TEST(PrintLinesTest, Cases) {
  for (const PrintLinesCase& c : kPrintLinesCases) {
    VideoFixture f;
    // A background of dots tells a blank that was written from a cell that was not touched.
    for (int row = 1; row <= 25; ++row) {
      PrintAt(f.video, std::string(80, '.'), row, 1, 0x07);
    }
    f.screen().cursor().row = 4;
    f.screen().cursor().column = 20;
    const CursorState before = f.screen().cursor();
    PrintLines(f.video, c.lines, c.first, c.row_count, c.start, c.width, 0x1F);
    for (std::size_t k = 0; k < c.expected.size(); ++k) {
      const int row = 4 + static_cast<int>(k);
      const std::string& want = c.expected[k];
      EXPECT_EQ(f.text(row, 20, static_cast<int>(want.size())), want) << c.name << " row " << k;
      EXPECT_EQ(f.text(row, 19, 1), ".") << c.name;
    }
    // The row below the last expected one must still be background, or too many rows were printed.
    EXPECT_EQ(f.text(4 + static_cast<int>(c.expected.size()), 20, 6), "......") << c.name;
    EXPECT_EQ(f.screen().cursor(), before) << c.name;
  }
}

TEST(PrintLinesTest, AttributeOrKeepAttribute) {
  VideoFixture f;
  const std::vector<std::string> lines = {"abcdef"};
  PrintAt(f.video, "123456", 1, 1, 0x4F);
  PrintLines(f.video, lines, 0, 1, 1, 3, 0x17);
  EXPECT_EQ(f.attributes(1, 1, 4), "\x17\x17\x17\x4F");
  // Characters 4-7 of a six-letter text are "def" and a padding blank. The blank replaces the 4
  // but leaves its 0x4F.
  PrintLines(f.video, lines, 0, 1, 4, 4, kKeepAttribute);
  EXPECT_EQ(f.text(1, 1, 6), "def 56");
  EXPECT_EQ(f.attributes(1, 1, 5), "\x17\x17\x17\x4F\x4F");
}

}  // namespace
}  // namespace tovmu
