// The field layout's arithmetic: where each field starts and ends, and which field a column is in.
#include "editor/field_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace tovmu {
namespace {

TEST(FieldLayoutTest, ColumnsOfEachField) {
  FieldLayout layout({20, 50, 9}, "Name");
  ASSERT_TRUE(layout.known());
  EXPECT_EQ(layout.field_count(), 3);
  EXPECT_EQ(layout.record_width(), 79);
  EXPECT_EQ(layout.start_of(2), 21);
  EXPECT_EQ(layout.end_of(2), 70);
  EXPECT_EQ(layout.end_of(3), 79);
  struct Case {
    int column;
    int field;
  };
  for (Case c : {Case{0, 0}, Case{1, 1}, Case{20, 1}, Case{21, 2}, Case{70, 2}, Case{71, 3},
                 Case{79, 3}, Case{80, 0}, Case{256, 0}}) {
    EXPECT_EQ(layout.field_at(c.column), c.field) << "column " << c.column;
  }
}

// The stops of the field moves: each field's first column and the column after the record.
TEST(FieldLayoutTest, FieldStops) {
  struct Case {
    std::vector<int> widths;
    int column;
    int next;
    int previous;
  };
  const Case kCases[] = {
      {{20, 50, 9}, 1, 21, 0},
      {{20, 50, 9}, 20, 21, 1},
      {{20, 50, 9}, 21, 71, 1},
      {{20, 50, 9}, 22, 71, 21},
      {{20, 50, 9}, 79, 80, 71},
      {{20, 50, 9}, 80, 0, 71},
      {{20, 50, 9}, 81, 0, 80},
      {{20, 50, 9}, 255, 0, 80},
      {{79}, 1, 80, 0},
      {{79}, 40, 80, 1},
      {{10, 30, 9, 10, 20}, 41, 50, 11},
      {{10, 30, 9, 10, 20}, 60, 80, 50},
  };
  for (const Case& c : kCases) {
    FieldLayout layout(c.widths, "");
    EXPECT_EQ(layout.next_stop(c.column), c.next) << c.widths.size() << " fields, " << c.column;
    EXPECT_EQ(layout.previous_stop(c.column), c.previous)
        << c.widths.size() << " fields, " << c.column;
  }
  EXPECT_EQ(FieldLayout().next_stop(1), 0);
  EXPECT_EQ(FieldLayout().previous_stop(5), 0);
}

TEST(FieldLayoutTest, NoWidthsIsNoLayout) {
  EXPECT_FALSE(FieldLayout().known());
  FieldLayout zero({0}, "");
  EXPECT_FALSE(zero.known());
  EXPECT_EQ(zero.field_at(1), 0);
}

}  // namespace
}  // namespace tovmu
