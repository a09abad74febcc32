/*
 * Turns a list of widths into ascending start columns and answers from them which field holds a
 * column and where the next stop lies.
 */
#include "editor/field_layout.h"

#include <algorithm>
#include <utility>

namespace tovmu {

FieldLayout::FieldLayout(const std::vector<int>& widths, std::string heading)
    : heading_(std::move(heading)) {
  for (int width : widths) {
    if (width >= 1) {
      // Widths 10, 0 and 5 give starts 1 and 11 and a record width of 15; the 5 is then field 2.
      starts_.push_back(record_width_ + 1);
      record_width_ += width;
    }
  }
}

int FieldLayout::end_of(int field) const {
  return field < field_count() ? start_of(field + 1) - 1 : record_width_;
}

int FieldLayout::field_at(int column) const {
  if (column < 1 || column > record_width_) {
    return 0;
  }
  // The last field whose start is at or before the column.
  auto after = std::upper_bound(starts_.begin(), starts_.end(), column);
  return static_cast<int>(after - starts_.begin());
}

int FieldLayout::next_stop(int column) const {
  if (!known() || column > record_width_) {
    return 0;
  }
  const int field = field_at(column);
  if (field == 0) {
    return 1;  // a column left of the first (none the cursor reaches)
  }
  return field < field_count() ? start_of(field + 1) : record_width_ + 1;
}

int FieldLayout::previous_stop(int column) const {
  if (!known() || column <= 1) {
    return 0;
  }
  if (column > record_width_ + 1) {
    return record_width_ + 1;
  }
  // Looking one column back makes a field's first column lead to the field before: with starts 1
  // and 11, column 13 gives 11 and column 11 gives 1. The checks above keep column - 1 within the
  // record, so the field is never 0.
  const int field = field_at(column - 1);
  return start_of(field);
}

}  // namespace tovmu
