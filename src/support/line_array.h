// The line array: the text lines of a data file, numbered from 1 to the array's capacity, that
// the edit operation loads and the editor edits in place. Element 0 exists but is never a line,
// so that a line's number is its index in elements(); the string array routines and PrintLines
// take (elements(), line number, count) and need no conversion.
#pragma once

#include <cassert>
#include <span>
#include <string>
#include <vector>

namespace tovmu {

class LineArray {
 public:
  LineArray() = default;
  explicit LineArray(int capacity) { resize(capacity); }

  // Lines 1 .. capacity, all empty; a capacity below 0 gives no lines.
  void resize(int capacity) {
    lines_.assign(static_cast<std::size_t>(capacity > 0 ? capacity : 0) + 1, std::string());
  }
  // The same, but the lines already there keep their storage for the texts that come next,
  // so that loading a file again into the array of the previous one costs no allocation.
  void clear_to(int capacity) {
    lines_.resize(static_cast<std::size_t>(capacity > 0 ? capacity : 0) + 1);
    for (std::string& line : lines_) {
      line.clear();
    }
  }
  int capacity() const { return static_cast<int>(lines_.size()) - 1; }

  std::string& operator[](int line) {
    assert(line >= 1 && line <= capacity() && "line number outside the array");
    return lines_[static_cast<std::size_t>(line)];
  }
  const std::string& operator[](int line) const {
    assert(line >= 1 && line <= capacity() && "line number outside the array");
    return lines_[static_cast<std::size_t>(line)];
  }

  // Index k is line k; index 0 is not a line and stays empty unless a caller writes it.
  std::span<std::string> elements() { return lines_; }
  std::span<const std::string> elements() const { return lines_; }

 private:
  std::vector<std::string> lines_ = std::vector<std::string>(1);
};

}  // namespace tovmu
