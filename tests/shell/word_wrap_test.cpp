/*
 * Covers the splitting of text into rows and the printing of those rows on a console. The
 * splitting tests compare lists of strings; the printing test fills the screen first, then checks
 * characters, colours and the cursor for both ways of ending the last row.
 */
#include "shell/word_wrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/headless_machine.h"

namespace tovmu {
namespace {

using testing::HeadlessMachine;

TEST(WrapWordsTest, BreaksBetweenWordsWithinTheWidth) {
  struct Case {
    const char* name;
    std::string text;
    int width;
    std::vector<std::string> rows;
  };
  // "the new ones" has 12 characters: it fits in width 12, but in width 10 the last word would
  // pass the edge and moves down. Blanks at a break are dropped, while leading ones and those
  // inside a row are kept.
  const Case kCases[] = {
      {"fits", "the new ones", 12, {"the new ones"}},
      {"breaks before the word that passes the edge", "the new ones", 10, {"the new", "ones"}},
      {"a blank just past the edge still breaks there", "abcd efgh", 4, {"abcd", "efgh"}},
      {"the blanks of a break go", "ab   cd", 3, {"ab", "cd"}},
      {"blanks inside a row stay", "a  b c", 6, {"a  b c"}},
      {"a word longer than a row is cut", "abcdefghij xy", 4, {"abcd", "efgh", "ij", "xy"}},
      {"leading blanks stay", "  ab cd", 5, {"  ab", "cd"}},
      {"a line feed starts a row", "one\ntwo three", 5, {"one", "two", "three"}},
      {"empty text is one empty row", "", 80, {""}},
      {"trailing blanks after a break make no row", "abc   ", 3, {"abc"}},
      {"width below 1 counts as 1", "ab", 0, {"a", "b"}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(WrapWords(c.text, c.width), c.rows) << c.name;
  }
}

// The repair report's words at the screen's edge: "on|es" was cut across two rows.
TEST(WrapWordsTest, NoWordOfALongMessageIsCutAtColumnEighty) {
  const std::string report =
      "The index files of C:\\DOOR\\DATA\\PRODUCTS were left half replaced by a run that "
      "stopped; the new ones are now in place.";
  std::vector<std::string> rows = WrapWords(report);
  // Asserted, not expected, because the lines below index both rows.
  ASSERT_EQ(rows.size(), 2u);
  // This row has 78 characters; " stopped;" would bring it to 87, past the 80 columns used when no
  // width is given.
  EXPECT_EQ(rows[0],
            "The index files of C:\\DOOR\\DATA\\PRODUCTS were left half replaced by a run that");
  EXPECT_EQ(rows[1], "stopped; the new ones are now in place.");
}

// Each row is written to its last column, over whatever stood there; control codes show as
// "?" and move nothing.
TEST(PrintWrappedTest, WritesWholeRowsAndEndsOnTheNextRow) {
  HeadlessMachine machine;
  Console console(machine.machine());
  machine.fill_pattern();
  console.colour(11, 1);
  // Column 30 is set on purpose: the text must still start at column 1.
  console.locate(5, 30);
  print_wrapped(console, std::string(75, 'a') + " bbbb\x07\x1d" + " c");
  EXPECT_EQ(machine.row(5), std::string(75, 'a') + std::string(5, ' '));
  EXPECT_EQ(machine.row(6), "bbbb?? c" + std::string(72, ' '));
  EXPECT_EQ(machine.attributes(5, 1, 80), std::string(80, '\x1b'));
  EXPECT_EQ(machine.attributes(6, 1, 80), std::string(80, '\x1b'));
  EXPECT_EQ(console.row(), 7);
  EXPECT_EQ(console.column(), 1);
  // Code 7 would sound the bell if it were sent on as a control code.
  EXPECT_EQ(machine.beeps(), 0);

  console.locate(10, 1);
  // With kAfterText the rest of the row is still blanked, but the cursor stays behind the text, at
  // column 5.
  print_wrapped(console, "last", RowEnd::kAfterText);
  EXPECT_EQ(machine.row(10), "last" + std::string(76, ' '));
  EXPECT_EQ(console.row(), 10);
  EXPECT_EQ(console.column(), 5);
}

}  // namespace
}  // namespace tovmu
