// Finding a text in the editor's lines: the pattern, compared with the case of a-z ignored
// (every other code, 128-255 included, only matches itself), and the walks through the lines
// in use forward and backward from the cursor, going on from the other end when they pass
// the last or the first line. What the keys do with a match is find_keys.h's and
// replace_key.h's.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "editor/text_buffer.h"
#include "editor/undo_history.h"

namespace tovmu {

class SearchPattern {
 public:
  explicit SearchPattern(std::string_view text);

  bool empty() const { return folded_.empty(); }
  std::size_t size() const { return folded_.size(); }

  // The first match in `line` that starts at byte `from` or later; npos when there is none.
  std::size_t find_in(std::string_view line, std::size_t from) const;
  // The last match that starts before byte `before`; npos when there is none.
  std::size_t rfind_in(std::string_view line, std::size_t before) const;

 private:
  bool matches_at(const unsigned char* text) const;

  std::string folded_;
};

struct TextMatch {
  int line;
  int column;    // of the match's first character
  bool wrapped;  // found only after going on from the other end of the text
};

// Forward from just after `from`: the rest of its line, the lines after it, then from line 1
// round to the cursor (its own column included). Only lines in use are searched, and only
// matches that start at a column the cursor can reach (kMaxEditorColumn).
std::optional<TextMatch> FindForward(const TextBuffer& buffer, const SearchPattern& pattern,
                                     CursorPlace from);
// Backward from just before `from`, the same way round the other way: the lines before it,
// then from the last line in use back to the cursor.
std::optional<TextMatch> FindBackward(const TextBuffer& buffer, const SearchPattern& pattern,
                                      CursorPlace from);

// `line` as far as a match the cursor can reach can go.
std::string_view ReachablePart(std::string_view line, std::size_t pattern_size);

}  // namespace tovmu
