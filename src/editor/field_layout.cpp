#include "editor/field_layout.h"

#include <algorithm>
#include <utility>

namespace tovmu {

FieldLayout::FieldLayout(const std::vector<int>& widths, std::string heading)
    : heading_(std::move(heading)) {
  for (int width : widths) {
    if (width >= 1) {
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

}  // namespace tovmu
