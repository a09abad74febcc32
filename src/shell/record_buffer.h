// The buffer of a fixed-length-record file, mapped into fixed-width fields in order. Setting a
// field left-justifies the text, pads it with blanks and cuts it to the field's width.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovmu {

class RecordBuffer {
 public:
  explicit RecordBuffer(std::vector<std::size_t> field_widths);

  std::size_t length() const { return bytes_.size(); }
  // Field numbers start at 1.
  void set_field(std::size_t field, std::string_view text);
  const std::string& bytes() const { return bytes_; }

 private:
  std::vector<std::size_t> starts_;
  std::vector<std::size_t> widths_;
  std::string bytes_;
};

}  // namespace tovmu
