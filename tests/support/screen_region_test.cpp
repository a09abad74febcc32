/*
 * Exercises rectangle arithmetic, save and restore, attribute painting and the four scrolls
 * against a headless 25 x 80 text screen. Tests fill screen memory directly or through PrintAt,
 * call one region routine, then read the cells back through the fixture. Coordinates are 1-based
 * and inclusive at both ends, and a saved rectangle lies row after row in the caller's buffer
 * without gaps. The refusal tests compare whole snapshots, so a partial write before a refusal
 * would show as well.
 */
#include "support/screen_region.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/text_writers.h"
#include "video_fixture.h"

namespace tovmu {
namespace {

using testing::VideoFixture;

// Both edges count, so 6,10 to 17,70 is (17 - 6 + 1) * (70 - 10 + 1) = 12 * 61 = 732 cells. When
// bottom is one less than top, or right one less than left, that factor is 0 and so is the result.
TEST(RegionCellsTest, HeightTimesWidth) {
  struct Case {
    int top, left, bottom, right, cells;
  };
  constexpr Case kCases[] = {
      {1, 1, 25, 80, 2000}, {6, 10, 17, 70, 732},
      {3, 3, 3, 3, 1},      {5, 1, 4, 80, 0},  // empty rectangles need no cells
      {1, 5, 25, 4, 0},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(RegionCells(c.top, c.left, c.bottom, c.right), c.cells)
        << c.top << "," << c.left << "," << c.bottom << "," << c.right;
  }
}

TEST(SaveRegionTest, RoundTripKeepsCharactersAndColours) {
  VideoFixture f;
  f.fill_pattern();
  const std::vector<Cell> original(f.screen().cells(), f.screen().cells() + TextScreen::kCells);

  // The buffer holds exactly the 732 cells needed, so buffer.back() below must be the rectangle's
  // bottom right corner.
  std::vector<Cell> buffer(static_cast<std::size_t>(RegionCells(6, 10, 17, 70)));
  SaveRegion(f.video, 6, 10, 17, 70, buffer);
  EXPECT_EQ(buffer[0], f.screen().at(6, 10));
  // The stride in the buffer is the rectangle's width of 61, not the screen's 80: row 8, column 12
  // is at 2 * 61 + 2 = 124.
  EXPECT_EQ(buffer[(8 - 6) * 61 + (12 - 10)], f.screen().at(8, 12));
  EXPECT_EQ(buffer.back(), f.screen().at(17, 70));

  // Every cell is overwritten, characters and colours alike, so what matches afterwards can only
  // have come from the buffer.
  for (int row = 1; row <= 25; ++row) {
    PrintAt(f.video, std::string(80, 'x'), row, 1, 0x4F);
  }
  RestoreRegion(f.video, 6, 10, 17, 70, buffer);
  // The cells just left of the rectangle and just below it must still hold the overwriting text; a
  // restore one column or row too wide would change them.
  EXPECT_EQ(f.screen().at(6, 9), MakeCell('x', 0x4F));
  EXPECT_EQ(f.screen().at(18, 10), MakeCell('x', 0x4F));

  std::vector<Cell> whole(2000);
  SaveRegion(f.video, 6, 10, 17, 70, whole);  // only the rectangle's 732 cells are written
  EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), whole.begin()));
  // Index 732 is the first cell after the rectangle and still has the zero the vector was created
  // with.
  EXPECT_EQ(whole[732], 0);

  f.fill_pattern();
  SaveRegion(f.video, 1, 1, 25, 80, whole);
  for (int row = 1; row <= 25; ++row) {
    PrintAt(f.video, std::string(80, 'x'), row, 1, 0x4F);
  }
  // A restore of all 2000 cells must bring back the snapshot taken before any overwriting.
  RestoreRegion(f.video, 1, 1, 25, 80, whole);
  EXPECT_TRUE(std::equal(original.begin(), original.end(), f.screen().cells()));
}

TEST(SaveRegionTest, RefusesRectanglesOffTheScreen) {
  struct Case {
    int top, left, bottom, right;
  };
  // In order, the cases leave the screen at the top, bottom, left and right, and the last is
  // upside down. The largest would need 3 * 10 = 30 cells, so the 40-cell buffer is long enough
  // for each and the refusal must come from the coordinates.
  constexpr Case kCases[] = {
      {0, 1, 2, 10}, {24, 1, 26, 10}, {1, 0, 2, 10}, {1, 75, 2, 81}, {3, 1, 2, 10},
  };
  for (const Case& c : kCases) {
    VideoFixture f;
    f.fill_pattern();
    const std::vector<Cell> screen(f.screen().cells(), f.screen().cells() + TextScreen::kCells);
    // The filler marks untouched cells: a single saved cell that differs from it would fail the
    // all_of check.
    std::vector<Cell> buffer(40, 0xABCD);
    SaveRegion(f.video, c.top, c.left, c.bottom, c.right, buffer);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](Cell x) { return x == 0xABCD; }));
    // If the restore were not refused, it would put filler on the screen, which the snapshot
    // comparison would notice.
    RestoreRegion(f.video, c.top, c.left, c.bottom, c.right, buffer);
    PaintRegion(f.video, c.top, c.left, c.bottom, c.right, 0x70);
    EXPECT_TRUE(std::equal(screen.begin(), screen.end(), f.screen().cells()))
        << c.top << "," << c.left << "," << c.bottom << "," << c.right;
  }
}

// Rows 1-2 by columns 1-10 need 20 cells and the buffer has 19. Both directions must refuse
// outright instead of moving the 19 cells that fit.
TEST(SaveRegionTest, RefusesABufferShorterThanTheRectangle) {
  VideoFixture f;
  f.fill_pattern();
  const std::vector<Cell> screen(f.screen().cells(), f.screen().cells() + TextScreen::kCells);
  std::vector<Cell> buffer(19, 0xABCD);
  SaveRegion(f.video, 1, 1, 2, 10, buffer);
  EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](Cell x) { return x == 0xABCD; }));
  RestoreRegion(f.video, 1, 1, 2, 10, buffer);
  EXPECT_TRUE(std::equal(screen.begin(), screen.end(), f.screen().cells()));
}

TEST(PaintRegionTest, SetsAttributesOnlyInsideTheRectangle) {
  VideoFixture f;
  PrintAt(f.video, "abcdef", 2, 1, 0x17);
  PrintAt(f.video, "ghijkl", 3, 1, 0x17);
  // Columns 2-4 of two rows are painted, so each row has unpainted cells on both sides. Unlike in
  // PrintAt and the scrolls, 255 does not mean keeping the old attribute: the cells really become
  // 0xFF.
  PaintRegion(f.video, 2, 2, 3, 4, 255);  // 255 is an ordinary attribute here
  EXPECT_EQ(f.text(2, 1, 6), "abcdef");
  EXPECT_EQ(f.text(3, 1, 6), "ghijkl");
  EXPECT_EQ(f.attributes(2, 1, 6), "\x17\xFF\xFF\xFF\x17\x17");
  EXPECT_EQ(f.attributes(3, 1, 6), "\x17\xFF\xFF\xFF\x17\x17");
  // Rows 1 and 4 border the rectangle and must keep the 0x07 the fixture's screen starts with.
  EXPECT_EQ(f.attribute(1, 2), 0x07);
  EXPECT_EQ(f.attribute(4, 2), 0x07);
}

// The scrolls on a 3 x 5 rectangle at rows 2-4, columns 3-7, inside a frame of '.' cells. Each
// cell's attribute is its character's code, so a moved cell shows its attribute went with it,
// and a blanked cell keeps the attribute of the cell that stood there.
enum class Direction { kUp, kDown, kLeft, kRight };

// One scroll by `n` and the three rows expected afterwards, characters and attributes apart,
// because a blanked cell loses its character but not its attribute.
struct ScrollCase {
  const char* name;
  Direction direction;
  int n;
  const char* characters[3];
  const char* attributes[3];
};

// Take "up 2": KLMNO moves to the top row with its attributes, while the middle and bottom rows go
// blank and keep the attributes FGHIJ and KLMNO they had. A distance of the full height or width,
// or beyond, blanks everything and moves no attribute. Vertical 256 acts as 0, and a negative
// distance to the left does nothing.
const ScrollCase kScrollCases[] = {
    {"up 1", Direction::kUp, 1, {"FGHIJ", "KLMNO", "     "}, {"FGHIJ", "KLMNO", "KLMNO"}},
    {"up 2", Direction::kUp, 2, {"KLMNO", "     ", "     "}, {"KLMNO", "FGHIJ", "KLMNO"}},
    {"up 0", Direction::kUp, 0, {"ABCDE", "FGHIJ", "KLMNO"}, {"ABCDE", "FGHIJ", "KLMNO"}},
    {"up full", Direction::kUp, 3, {"     ", "     ", "     "}, {"ABCDE", "FGHIJ", "KLMNO"}},
    {"up beyond", Direction::kUp, 7, {"     ", "     ", "     "}, {"ABCDE", "FGHIJ", "KLMNO"}},
    {"up 256 is 0", Direction::kUp, 256, {"ABCDE", "FGHIJ", "KLMNO"}, {"ABCDE", "FGHIJ", "KLMNO"}},
    {"down 1", Direction::kDown, 1, {"     ", "ABCDE", "FGHIJ"}, {"ABCDE", "ABCDE", "FGHIJ"}},
    {"down 2", Direction::kDown, 2, {"     ", "     ", "ABCDE"}, {"ABCDE", "FGHIJ", "ABCDE"}},
    {"down 0", Direction::kDown, 0, {"ABCDE", "FGHIJ", "KLMNO"}, {"ABCDE", "FGHIJ", "KLMNO"}},
    {"down full", Direction::kDown, 3, {"     ", "     ", "     "}, {"ABCDE", "FGHIJ", "KLMNO"}},
    {"left 1", Direction::kLeft, 1, {"BCDE ", "GHIJ ", "LMNO "}, {"BCDEE", "GHIJJ", "LMNOO"}},
    {"left 2", Direction::kLeft, 2, {"CDE  ", "HIJ  ", "MNO  "}, {"CDEDE", "HIJIJ", "MNONO"}},
    {"left 0", Direction::kLeft, 0, {"ABCDE", "FGHIJ", "KLMNO"}, {"ABCDE", "FGHIJ", "KLMNO"}},
    {"left full", Direction::kLeft, 5, {"     ", "     ", "     "}, {"ABCDE", "FGHIJ", "KLMNO"}},
    {"left negative",
     Direction::kLeft,
     -2,
     {"ABCDE", "FGHIJ", "KLMNO"},
     {"ABCDE", "FGHIJ", "KLMNO"}},
    {"right 1", Direction::kRight, 1, {" ABCD", " FGHI", " KLMN"}, {"AABCD", "FFGHI", "KKLMN"}},
    {"right 2", Direction::kRight, 2, {"  ABC", "  FGH", "  KLM"}, {"ABABC", "FGFGH", "KLKLM"}},
    {"right 0", Direction::kRight, 0, {"ABCDE", "FGHIJ", "KLMNO"}, {"ABCDE", "FGHIJ", "KLMNO"}},
    {"right full", Direction::kRight, 5, {"     ", "     ", "     "}, {"ABCDE", "FGHIJ", "KLMNO"}},
};

// The rectangle is fixed to match the table, and the final 255 asks for blanked cells to keep
// their attributes. Any other value there would break the table's attribute columns.
void Scroll(DirectVideo& video, Direction direction, int n) {
  switch (direction) {
    case Direction::kUp:
      return ScrollRegionUp(video, 2, 3, 4, 7, n, 255);
    case Direction::kDown:
      return ScrollRegionDown(video, 2, 3, 4, 7, n, 255);
    case Direction::kLeft:
      return ScrollRegionLeft(video, 2, 3, 4, 7, n, 255);
    case Direction::kRight:
      return ScrollRegionRight(video, 2, 3, 4, 7, n, 255);
  }
}

TEST(ScrollRegionTest, Cases) {
  const char* kRows[] = {"ABCDE", "FGHIJ", "KLMNO"};
  for (const ScrollCase& c : kScrollCases) {
    VideoFixture f;
    // Nine dots in rows 1-5 leave a border round the rectangle, two columns wide on each side and
    // one row high above and below.
    for (int row = 1; row <= 5; ++row) {
      PrintAt(f.video, std::string(9, '.'), row, 1, '.');
    }
    for (int k = 0; k < 3; ++k) {
      for (int column = 0; column < 5; ++column) {
        const auto character = static_cast<std::uint8_t>(kRows[k][column]);
        f.screen().set(2 + k, 3 + column, MakeCell(character, character));
      }
    }
    Scroll(f.video, c.direction, c.n);
    for (int k = 0; k < 3; ++k) {
      // Seven cells from column 2 take in one frame cell at each end, so a scroll that spills
      // sideways fails here too.
      EXPECT_EQ(f.text(2 + k, 2, 7), std::string(".") + c.characters[k] + ".") << c.name;
      EXPECT_EQ(f.attributes(2 + k, 2, 7), std::string(".") + c.attributes[k] + ".") << c.name;
    }
    EXPECT_EQ(f.text(1, 1, 9), ".........") << c.name;
    EXPECT_EQ(f.text(5, 1, 9), ".........") << c.name;
  }
}

// The editor's whole window (rows 2-25, all 80 columns) scrolled up and back down: nothing
// outside it moves, and the rows that stay visible come back unchanged.
TEST(ScrollRegionTest, FullWidthWindowUpThenDown) {
  VideoFixture f;
  f.fill_pattern();
  const std::vector<Cell> before(f.screen().cells(), f.screen().cells() + TextScreen::kCells);
  // Rows 4-25 move to 2-23, and rows 24 and 25 go blank. The old rows 2 and 3 are lost, which is
  // why the last comparison starts at row 4.
  ScrollRegionUp(f.video, 2, 1, 25, 80, 2, 0);
  EXPECT_EQ(f.screen().at(2, 1), before[TextScreen::IndexOf(4, 1)]);
  EXPECT_EQ(f.text(25, 1, 80), std::string(80, ' '));
  ScrollRegionDown(f.video, 2, 1, 25, 80, 2, 0);
  // Row 1 lies above the window and must be unchanged after both scrolls.
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 80, f.screen().cells()));
  EXPECT_TRUE(std::equal(before.begin() + TextScreen::IndexOf(4, 1), before.end(),
                         f.screen().cells() + TextScreen::IndexOf(4, 1)));
}

}  // namespace
}  // namespace tovmu
