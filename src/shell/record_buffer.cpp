// The fields of a fixed-length record laid side by side; writing records to a file is the
// caller's (through ReplacementFile).
#include "shell/record_buffer.h"

#include <algorithm>
#include <cassert>

namespace tovmu {

RecordBuffer::RecordBuffer(std::vector<std::size_t> field_widths)
    : widths_(std::move(field_widths)) {
  std::size_t start = 0;
  for (std::size_t width : widths_) {
    starts_.push_back(start);
    start += width;
  }
  bytes_.assign(start, ' ');
}

void RecordBuffer::set_field(std::size_t field, std::string_view text) {
  assert(field >= 1 && field <= widths_.size() && "record field number out of range");
  std::size_t width = widths_[field - 1];
  std::size_t kept = std::min(width, text.size());
  char* start = bytes_.data() + starts_[field - 1];
  std::copy_n(text.data(), kept, start);
  std::fill(start + kept, start + width, ' ');
}

}  // namespace tovmu
