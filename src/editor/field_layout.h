// The fields of a data line as the editor knows them: each field's width, in order, and the
// heading line the door shows above the items. The edit operation gives the database's layout;
// an editor started without one knows no fields, and every key that works by field then does
// what it did before fields were known. Columns count from 1, as the cursor's do. The field
// stops are the columns the field moves go to: each field's first column, and the column after
// the record's width.
#pragma once

#include <string>
#include <vector>

namespace tovmu {

class FieldLayout {
 public:
  FieldLayout() = default;
  // Widths below 1 are not fields and are left out.
  FieldLayout(const std::vector<int>& widths, std::string heading);

  bool known() const { return !starts_.empty(); }
  int field_count() const { return static_cast<int>(starts_.size()); }
  // The sum of the widths: the columns a record holds.
  int record_width() const { return record_width_; }
  // Field k's first and last column, for k from 1 to field_count().
  int start_of(int field) const { return starts_[static_cast<std::size_t>(field - 1)]; }
  int end_of(int field) const;
  // The field that holds `column`, or 0 for a column past the record's width.
  int field_at(int column) const;
  const std::string& heading() const { return heading_; }

  // The nearest field stop right of `column`, or 0 when there is none (at or past the column
  // after the record's width).
  int next_stop(int column) const;
  // The nearest field stop left of `column`, or 0 when there is none (at column 1).
  int previous_stop(int column) const;

 private:
  std::vector<int> starts_;
  int record_width_ = 0;
  std::string heading_;
};

}  // namespace tovmu
