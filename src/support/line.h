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

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tovmu {

class Line {
 public:
  Line() = default;
  explicit Line(std::string text) {
    if (!text.empty()) {
      owned_ = std::make_unique<std::string>(std::move(text));
    }
  }
  // A view of text that lies in the block of the array the line belongs to.
  static Line ViewOf(std::string_view text) {
    Line line;
    line.view_ = text;
    return line;
  }

  Line(const Line& other) : owned_(Owned(other.text())) {}
  Line& operator=(const Line& other) {
    if (this != &other) {
      owned_ = Owned(other.text());
      view_ = {};
    }
    return *this;
  }
  Line(Line&&) noexcept = default;
  Line& operator=(Line&&) noexcept = default;
  ~Line() = default;

  std::string_view text() const { return owned_ ? std::string_view(*owned_) : view_; }
  // So that a line reads wherever a text does (PrintLines, comparisons, the string routines).
  operator std::string_view() const { return text(); }  // NOLINT(google-explicit-constructor)
  std::size_t size() const { return text().size(); }
  bool empty() const { return text().empty(); }
  // Whether the line holds a string of its own, rather than a view of the array's block.
  bool owns_text() const { return owned_ != nullptr; }

  // The line's own string, to change in place: the first call copies the viewed text into it.
  std::string& edit() {
    if (!owned_) {
      owned_ = std::make_unique<std::string>(view_);
      view_ = {};
    }
    return *owned_;
  }
  // The line becomes a view of `text` (in the array's block), or empty; its string, if any, goes.
  void view(std::string_view text) {
    owned_.reset();
    view_ = text;
  }
  void clear() { view(std::string_view()); }

  friend void swap(Line& a, Line& b) noexcept {
    std::swap(a.view_, b.view_);
    std::swap(a.owned_, b.owned_);
  }

 private:
  static std::unique_ptr<std::string> Owned(std::string_view text) {
    return text.empty() ? nullptr : std::make_unique<std::string>(text);
  }

  std::string_view view_;               // while owned_ is null
  std::unique_ptr<std::string> owned_;  // once the line has been changed or given a text
};

}  // namespace tovmu
