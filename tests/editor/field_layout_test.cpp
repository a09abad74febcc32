// The field layout's arithmetic: where each field starts and ends, and which field a column is in.
#include "editor/field_layout.h"

#include <gtest/gtest.h>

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

TEST(FieldLayoutTest, NoWidthsIsNoLayout) {
  EXPECT_FALSE(FieldLayout().known());
  FieldLayout zero({0}, "");
  EXPECT_FALSE(zero.known());
  EXPECT_EQ(zero.field_at(1), 0);
}

}  // namespace
}  // namespace tovmu
