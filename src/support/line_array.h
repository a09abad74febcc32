// The line array: the text lines of a data file, numbered from 1 to the array's capacity, that
// the edit operation loads and the editor edits in place. Element 0 exists but is never a line,
// so that a line's number is its index in elements(); the string array routines and PrintLines
// take (elements(), line number, count) and need no conversion.
//
// The array owns the block a file was read into, and its loaded lines are views of their texts
// there (line.h): reading a line gives a view, and changing one gives it a string of its own.
// Loading a file again hands the block back first, so a second load reuses it.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/line.h"

namespace tovmu {

// The highest line an array holds for the editor, the most its 16-bit line fields can hold
// (editor_params.h); the load of a data file and its recovery copy stop there too.
constexpr int kMaxEditorLine = 32767;

// Bytes a file was read into, which the lines of an array may view.
struct TextBlock {
  std::unique_ptr<char[]> bytes;
  std::size_t capacity = 0;  // how many bytes `bytes` holds
};

// What a load fills and the array then holds: the block, and the lines (element 0 not a line),
// those read from the file viewing their texts in it. Handed back for the next load, the lines
// are the earlier file's, for it to write over.
struct LineStore {
  TextBlock block;
  std::vector<Line> lines = std::vector<Line>(1);
};

class LineArray {
 public:
  LineArray() = default;
  explicit LineArray(int capacity) { resize(capacity); }
  // A copy's lines hold their own strings and it has no block, so it outlives this array.
  LineArray(const LineArray& other) : lines_(other.lines_) {}
  LineArray& operator=(const LineArray& other) {
    if (this != &other) {
      lines_ = other.lines_;
      block_ = {};
    }
    return *this;
  }
  LineArray(LineArray&&) noexcept = default;
  LineArray& operator=(LineArray&&) noexcept = default;
  ~LineArray() = default;

  // Lines 1 .. capacity, all empty; a capacity below 0 gives no lines. The block, if any, goes.
  void resize(int capacity) {
    lines_.assign(Elements(capacity), Line());
    block_ = {};
  }
  int capacity() const { return static_cast<int>(lines_.size()) - 1; }

  // Gives up the block and the lines, for the next file to be read into; the array is left
  // without lines, so none is left to view the block. The next load writes its lines over
  // these one by one, so their storage is gone through once, not emptied first.
  LineStore release() {
    return {std::exchange(block_, {}), std::exchange(lines_, std::vector<Line>(1))};
  }
  // A load's lines and block become the array's, with empty lines after them up to `capacity`
  // (which is at least as many lines as the store holds).
  void hold(LineStore store, int capacity) {
    assert(store.lines.size() <= Elements(capacity) && "more lines than the array may hold");
    block_ = std::move(store.block);
    lines_ = std::move(store.lines);
    lines_.resize(Elements(capacity));
  }

  // Line k's text to change in place; the first change gives the line a string of its own.
  std::string& operator[](int line) { return lines_[index_of(line)].edit(); }
  std::string_view operator[](int line) const { return lines_[index_of(line)].text(); }

  // Index k is line k; index 0 is not a line and stays empty unless a caller writes it.
  std::span<Line> elements() { return lines_; }
  std::span<const Line> elements() const { return lines_; }

 private:
  static std::size_t Elements(int capacity) {
    return static_cast<std::size_t>(capacity > 0 ? capacity : 0) + 1;
  }
  std::size_t index_of(int line) const {
    assert(line >= 1 && line <= capacity() && "line number outside the array");
    return static_cast<std::size_t>(line);
  }

  std::vector<Line> lines_ = std::vector<Line>(1);
  TextBlock block_;
};

}  // namespace tovmu
