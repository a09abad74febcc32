#include "platform/cell_pair.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tovmu {
namespace {

constexpr std::uint8_t kText = MakeAttribute(7, 1);

// A row of 80 cells from a text, blank-padded.
std::vector<Cell> Row(const std::string& text) {
  std::vector<Cell> row(TextScreen::kColumns, MakeCell(' ', kText));
  for (std::size_t k = 0; k < text.size() && k < row.size(); ++k) {
    row[k] = MakeCell(static_cast<std::uint8_t>(text[k]), kText);
  }
  return row;
}

// A field of 20 cells and the rest of the row after it.
const std::string kFields = "Manufacturer 1250   Widget 44 of kind 7";
const std::string kFullRow =
    "Maker 1007          Item 1 of kind 1 size abcdefghijklmnopqrstuvwxyzab0123456789";

struct PairCase {
  const char* name;
  std::string shown;
  std::string wanted;
  std::optional<CellPair> pair;
};

TEST(FindCellPairTest, Cases) {
  const PairCase cases[] = {
      {"the same row", kFields, kFields, std::nullopt},
      {"typed at a field's start: out after its text, in at the start", kFields,
       "qManufacturer 1250  Widget 44 of kind 7", CellPair{17, 0}},
      {"typed in the field's middle", kFields, "Manufaqcturer 1250  Widget 44 of kind 7",
       CellPair{17, 6}},
      {"deleted at a field's start: out at the start, in after its text", kFields,
       "anufacturer 1250    Widget 44 of kind 7", CellPair{0, 16}},
      {"deleted in a full row: the last column comes in blank", kFullRow,
       std::string(kFullRow).erase(45, 1), CellPair{45, 79}},
      {"typed in a full row: the last cell drops", kFullRow,
       std::string(kFullRow).insert(45, 1, '!').substr(0, 80), CellPair{79, 45}},
      {"one cell replaced", kFields, "Manufacturer 1251   Widget 44 of kind 7", std::nullopt},
      {"two cells replaced far apart", kFields, "Xanufacturer 1250   Widget 44 of kind 8",
       std::nullopt},
      {"another text", kFields, "Wholesaler 77 Gadget 12 of kind 3", std::nullopt},
  };
  for (const PairCase& c : cases) {
    const std::vector<Cell> shown = Row(c.shown);
    const std::vector<Cell> wanted = Row(c.wanted);
    std::optional<CellPair> pair = FindCellPair(shown.data(), wanted.data(), TextScreen::kColumns);
    ASSERT_EQ(pair.has_value(), c.pair.has_value()) << c.name;
    if (!pair) {
      continue;
    }
    EXPECT_EQ(pair->deleted, c.pair->deleted) << c.name;
    EXPECT_EQ(pair->inserted, c.pair->inserted) << c.name;
    // After the pair only the new blank and a few cells are left to write.
    std::vector<Cell> after = shown;
    ApplyCellPair(after.data(), TextScreen::kColumns, *pair, MakeCell(0, 0xFF));
    int left = 0;
    for (int k = 0; k < TextScreen::kColumns; ++k) {
      left += after[static_cast<std::size_t>(k)] != wanted[static_cast<std::size_t>(k)] ? 1 : 0;
    }
    EXPECT_EQ(left, 1) << c.name;
  }
}

// The terminal's order: the cell at `deleted` out, the blank at the end in, the blank put in at
// `inserted` pushing the end one out again; every cell past the later column stays.
TEST(ApplyCellPairTest, CellsPastTheSpanKeepTheirPlace) {
  struct ApplyCase {
    CellPair pair;
    const char* after;
  };
  const ApplyCase cases[] = {
      {{5, 1}, "a_bcdeghij"}, {{1, 5}, "acdef_ghij"}, {{9, 0}, "_abcdefghi"},
      {{0, 9}, "bcdefghij_"}, {{3, 3}, "abc_efghij"},
  };
  for (const ApplyCase& c : cases) {
    std::string cells = "abcdefghij";
    ApplyCellPair(cells.data(), static_cast<int>(cells.size()), c.pair, '_');
    EXPECT_EQ(cells, c.after) << c.pair.deleted << " out, " << c.pair.inserted << " in";
  }
}

}  // namespace
}  // namespace tovmu
