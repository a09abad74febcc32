// One line of the line array (line_array.h). A line read from a data file is a view of its text
// where the file was read into, a block the array owns, until the line is first changed; from
// then on the line holds a string of its own. A load therefore costs no allocation per line, and
// only the lines the operator changes cost one.
//
// A copy of a line always holds its own string, so no copy can outlive the block it came from. A
// line moved out of its array may keep its view: it must not be read after that array loads
// again or goes (the editor's moves stay within the array, the spare line of an insertion
// included, which goes at once).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace tovmu {

// Two words, so that the line array of a large file is as little memory to go through as a
// line can be: the text's address and length while the line is a view, or its own string's
// address with a length that no view has.
class Line {
 public:
  Line() = default;
  explicit Line(std::string text) {
    if (!text.empty()) {
      own(new std::string(std::move(text)));
    }
  }
  // A view of text that lies in the block of the array the line belongs to.
  static Line ViewOf(std::string_view text) {
    Line line;
    line.data_.view = text.data();
    line.size_ = text.size();
    return line;
  }

  Line(const Line& other) { own(Owned(other.text())); }
  Line& operator=(const Line& other) {
    if (this != &other) {
      std::string* copy = Owned(other.text());
      drop();
      own(copy);
    }
    return *this;
  }
  Line(Line&& other) noexcept : data_(other.data_), size_(other.size_) { other.forget(); }
  Line& operator=(Line&& other) noexcept {
    if (this != &other) {
      drop();
      data_ = other.data_;
      size_ = other.size_;
      other.forget();
    }
    return *this;
  }
  ~Line() { drop(); }

  std::string_view text() const {
    return owns_text() ? std::string_view(*data_.own) : std::string_view(data_.view, size_);
  }
  // So that a line reads wherever a text does (PrintLines, comparisons, the string routines).
  operator std::string_view() const { return text(); }  // NOLINT(google-explicit-constructor)
  std::size_t size() const { return text().size(); }
  bool empty() const { return text().empty(); }
  // Whether the line holds a string of its own, rather than a view of the array's block.
  bool owns_text() const { return size_ == kOwnString; }

  // The line's own string, to change in place: the first call copies the viewed text into it.
  std::string& edit() {
    if (!owns_text()) {
      own(new std::string(std::string_view(data_.view, size_)));
    }
    return *data_.own;
  }
  // The line becomes a view of `text` (in the array's block), or empty; its string, if any, goes.
  void view(std::string_view text) {
    drop();
    data_.view = text.data();
    size_ = text.size();
  }
  void clear() { view(std::string_view()); }

  friend void swap(Line& a, Line& b) noexcept {
    std::swap(a.data_, b.data_);
    std::swap(a.size_, b.size_);
  }

 private:
  static constexpr std::size_t kOwnString = static_cast<std::size_t>(-1);

  static std::string* Owned(std::string_view text) {
    return text.empty() ? nullptr : new std::string(text);
  }
  // Takes `text` (null: none) as the line's own string; the line holds none before.
  void own(std::string* text) {
    if (text != nullptr) {
      data_.own = text;
      size_ = kOwnString;
    }
  }
  void drop() {
    if (owns_text()) {
      delete data_.own;
    }
    forget();
  }
  void forget() {
    data_.view = nullptr;
    size_ = 0;
  }

  union Data {
    const char* view;  // while size_ is the view's length
    std::string* own;  // while size_ is kOwnString
  };
  Data data_{nullptr};
  std::size_t size_ = 0;
};
static_assert(sizeof(Line) == 2 * sizeof(void*), "a line is two words");

}  // namespace tovmu
