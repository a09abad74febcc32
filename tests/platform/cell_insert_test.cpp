/*
 * Checks FindCellInsert on pairs of rows, before and after an edit, and RowsMoved on pairs of
 * whole screens. Row turns text and a colour mask into cells; Typed gives the text an insert
 * leaves, while With overwrites in place, so the table can set real shifts against changes that
 * only resemble them. Numbered makes every screen line distinct, so a line found on another row
 * has really moved.
 */
#include "platform/cell_insert.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tovmu {
namespace {

constexpr std::uint8_t kText = MakeAttribute(7, 1);
constexpr std::uint8_t kBlock = MakeAttribute(15, 4);

// A row of 80 cells from a text, blank-padded; characters in `block` ('#' marks) are drawn in
// the block colour.
std::vector<Cell> Row(const std::string& text, const std::string& block = "") {
  std::vector<Cell> row(TextScreen::kColumns, MakeCell(' ', kText));
  for (std::size_t k = 0; k < text.size() && k < row.size(); ++k) {
    // The mask lines up with the text by position; cells past the end of either keep the plain
    // colour.
    bool marked = k < block.size() && block[k] == '#';
    row[k] = MakeCell(static_cast<std::uint8_t>(text[k]), marked ? kBlock : kText);
  }
  return row;
}

// 70 characters long: one insert still fits in 80 columns, and ten more characters make a full
// row.
const std::string kLine = "Maker 1007          Item 1 of kind 1 size abcdefghijklmnopqrstuvwxyzab";

struct InsertCase {
  const char* name;
  std::vector<Cell> shown;
  std::vector<Cell> wanted;
  // Counted from 0; nullopt where no insert should be reported.
  std::optional<int> column;
};

// The line with `c` at position `at`, blank-padded to there. (Built with append and replace:
// GCC 12 warns wrongly about the memcpy of operator+ on temporaries here.)
std::string With(const std::string& line, std::size_t at, char c) {
  std::string text = line;
  if (text.size() <= at) {
    text.append(at + 1 - text.size(), ' ');
  }
  text[at] = c;
  return text;
}

// The line numbered `number`.
std::string Numbered(int number) {
  return std::string("line ").append(std::to_string(number)).append(" ").append(kLine);
}

// Needs at no greater than the line's length, or insert throws. A full row grows to 81 characters
// and is cut to 80, losing its last one.
std::string Typed(const std::string& line, std::size_t at, char c) {
  std::string typed = line;
  typed.insert(at, 1, c);
  return typed.substr(0, TextScreen::kColumns);
}

const std::vector<InsertCase>& InsertCases() {
  // Some cases sit on either side of a limit. After an insert at 5, two further changed cells
  // still give 5, but a third gives nullopt. A block left at columns 10 to 19 while the text
  // shifts differs from a pure shift only at columns 10 and 20, and still counts as an insert.
  static const std::vector<InsertCase> cases = {
      {"same row", Row(kLine), Row(kLine), std::nullopt},
      {"typed in the middle", Row(kLine), Row(Typed(kLine, 40, 'K')), 40},
      {"typed at the start", Row(kLine), Row(Typed(kLine, 0, 'K')), 0},
      {"typed into a row of one character: the shift changes nothing", Row(std::string(80, 'x')),
       Row(With(std::string(80, 'x'), 0, 'y')), std::nullopt},
      {"typed into a full row: the last cell drops", Row(std::string(kLine).append("0123456789")),
       Row(Typed(std::string(kLine).append("0123456789"), 10, '!')), 10},
      {"typed near the end: too little to spare", Row(kLine), Row(Typed(kLine, 68, 'K')),
       std::nullopt},
      {"a character replaced", Row(kLine), Row(With(kLine, 0, 'X')), std::nullopt},
      {"coloured block moves with its cells", Row(kLine, "          ##########"),
       Row(Typed(kLine, 2, 'K'), "           ##########"), 2},
      {"colour not moved with the cells", Row(kLine, "          ##########"),
       Row(Typed(kLine, 2, 'K'), "          ##########"), 2},
      {"a similar line, not the moved one: rewritten", Row(kLine),
       Row(With(With(With(Typed(kLine, 5, 'K'), 20, '1'), 30, '2'), 40, '3')), std::nullopt},
      {"moved with a few cells changed further on", Row(kLine),
       Row(With(With(Typed(kLine, 5, 'K'), 20, '1'), 40, '3')), 5},
      {"a deletion is not an insert", Row(kLine), Row(std::string(kLine).erase(30, 1)),
       std::nullopt},
      {"only the last cell differs", Row(kLine), Row(With(kLine, 79, 'Z')), std::nullopt},
  };
  return cases;
}

TEST(FindCellInsertTest, Cases) {
  for (const InsertCase& c : InsertCases()) {
    EXPECT_EQ(FindCellInsert(c.shown.data(), c.wanted.data(), TextScreen::kColumns), c.column)
        << c.name;
  }
}

void PutRow(TextScreen& screen, int row, const std::vector<Cell>& cells) {
  for (int column = 1; column <= TextScreen::kColumns; ++column) {
    // Screen columns count from 1, the vector from 0; cells must hold a full row, as Row returns.
    screen.set(row, column, cells[static_cast<std::size_t>(column - 1)]);
  }
}

TEST(RowsMovedTest, ScrollAndDeletionAreMovesTypingIsNot) {
  TextScreen shown;
  for (int row = 1; row <= TextScreen::kRows; ++row) {
    PutRow(shown, row, Row(Numbered(row)));
  }
  EXPECT_FALSE(RowsMoved(shown, shown));

  TextScreen typed = shown;
  PutRow(typed, 7, Row(Typed(Numbered(7), 20, 'x')));
  EXPECT_FALSE(RowsMoved(shown, typed));

  TextScreen scrolled;
  for (int row = 1; row < TextScreen::kRows; ++row) {
    PutRow(scrolled, row, Row(Numbered(row + 1)));
  }
  PutRow(scrolled, TextScreen::kRows, Row(Numbered(26)));
  EXPECT_TRUE(RowsMoved(shown, scrolled));

  TextScreen deleted = shown;
  // Rows 1 to 9 stay; from row 10 each takes the line below. The last row keeps its copy, so its
  // line shows twice.
  for (int row = 10; row < TextScreen::kRows; ++row) {
    PutRow(deleted, row, Row(Numbered(row + 1)));
  }
  EXPECT_TRUE(RowsMoved(shown, deleted));
}

}  // namespace
}  // namespace tovmu
