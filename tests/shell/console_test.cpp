/*
 * Checks a console that prints at a cursor in the current colours, wraps at column 80 and scrolls
 * within a region of rows. Each test gets a fresh headless machine, drives the console and reads
 * text and attributes back from the machine's screen.
 */
#include "shell/console.h"

#include <gtest/gtest.h>

#include "harness/headless_machine.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  // Declared before the console, which is constructed from this machine and so must be destroyed
  // first.
  testing::HeadlessMachine program_;
  Console console_{program_.machine()};
};

TEST_F(ConsoleTest, TextReachingColumn80GoesOnAtColumn1OfTheNextRow) {
  console_.locate(3, 75);
  console_.print("1234567890");
  // Columns 75 to 80 take six characters, and the other four start the next row.
  EXPECT_EQ(program_.text(3, 75, 6), "123456");
  EXPECT_EQ(program_.text(4, 1, 4), "7890");
  EXPECT_EQ(console_.row(), 4);
  EXPECT_EQ(console_.column(), 5);
}

TEST_F(ConsoleTest, OutputPastTheRegionScrollsOnlyTheRegion) {
  console_.locate(1, 1);
  console_.print("outside");
  // Setting the region also moves the cursor to its first row, so "a" goes to row 4. The line end
  // after "c" in row 6 scrolls at once, and the one after "d" scrolls again, which leaves c, d and
  // an empty row.
  console_.view_print(4, 6);
  console_.colour(14, 4);
  console_.print_line("a");
  console_.print_line("b");
  console_.print_line("c");
  console_.print_line("d");
  EXPECT_EQ(program_.text(1, 1, 7), "outside");
  EXPECT_EQ(program_.text(4, 1, 1), "c");
  EXPECT_EQ(program_.text(5, 1, 1), "d");
  EXPECT_EQ(program_.text(6, 1, 1), " ");
  EXPECT_EQ(program_.attribute(6, 40), MakeAttribute(14, 4)) << "new row in current colours";
  EXPECT_EQ(console_.row(), 6);
}

TEST_F(ConsoleTest, ClearBlanksTheRegionInTheCurrentColours) {
  console_.locate(10, 1);
  console_.print("keep");
  console_.view_print(4, 8);
  console_.colour(11, 1);
  console_.cls();
  EXPECT_EQ(program_.attribute(4, 1), MakeAttribute(11, 1));
  EXPECT_EQ(program_.attribute(8, 80), MakeAttribute(11, 1));
  EXPECT_EQ(program_.attribute(9, 1), MakeAttribute(7, 0));
  EXPECT_EQ(program_.text(10, 1, 4), "keep");
  EXPECT_EQ(console_.row(), 4);
  EXPECT_EQ(console_.column(), 1);
}

TEST_F(ConsoleTest, CursorLeftCharacterErasesTheLastCharacter) {
  console_.locate(5, 10);
  console_.print("ab");
  // From column 12 the cursor steps back to 11, the space erases the b and moves on to 12, and the
  // last step returns to 11.
  console_.print("\x1d \x1d");
  EXPECT_EQ(program_.text(5, 10, 2), "a ");
  EXPECT_EQ(console_.column(), 11);
}

TEST_F(ConsoleTest, PrintZonesAreFourteenColumnsWide) {
  struct Case {
    int from;
    int row_after;
    int column_after;
  };
  // Zones start at columns 1, 15, 29, 43, 57 and 71. After 71 the next would start at 85, beyond
  // the row, so output goes on in the next row.
  constexpr Case kCases[] = {{1, 5, 15},  {5, 5, 15}, {15, 5, 29},
                             {70, 5, 71}, {71, 6, 1}, {72, 6, 1}};
  for (const Case& c : kCases) {
    console_.locate(5, c.from);
    console_.next_print_zone();
    EXPECT_EQ(console_.row(), c.row_after) << "from column " << c.from;
    EXPECT_EQ(console_.column(), c.column_after) << "from column " << c.from;
  }
}

TEST_F(ConsoleTest, IntegersAndTabs) {
  console_.locate(2, 1);
  console_.print_integer(-7);
  console_.print_integer(42);
  // A number takes a place for its sign, blank when positive, and a blank after it: "-7 " and then
  // " 42 ".
  EXPECT_EQ(program_.text(2, 1, 7), "-7  42 ");
  console_.tab(20);
  EXPECT_EQ(console_.column(), 20);
  // Column 10 is already behind the cursor at 20, so the tab moves to the next row first.
  console_.tab(10);
  EXPECT_EQ(console_.row(), 3);
  EXPECT_EQ(console_.column(), 10);
}

TEST_F(ConsoleTest, BellBeepsAndIsNotShown) {
  console_.locate(1, 1);
  console_.print("a\ab");
  // The bell takes no column, so b stands right after a.
  EXPECT_EQ(program_.text(1, 1, 2), "ab");
  EXPECT_EQ(program_.beeps(), 1);
}

}  // namespace
}  // namespace tovmu
