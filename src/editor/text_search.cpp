/*
 * Searches the buffer for a text without regard to the case of A-Z. The pattern is folded once
 * when it is built, and line characters are folded through a table as they are compared. The two
 * buffer searches scan the cursor's line on one side of the cursor, then the lines beyond, then
 * wrap round and finish with the rest of the cursor's line. A match found after the wrap carries
 * true as its last member.
 */
#include "editor/text_search.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace tovmu {
namespace {

// Each code with A-Z turned into a-z.
constexpr std::array<unsigned char, 256> kFolded = [] {
  std::array<unsigned char, 256> table{};
  for (int code = 0; code < 256; ++code) {
    table[static_cast<std::size_t>(code)] =
        static_cast<unsigned char>(code >= 'A' && code <= 'Z' ? code + 32 : code);
  }
  return table;
}();

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Whether any of the eight bytes of `word` is zero.
constexpr bool HasZeroByte(std::uint64_t word) {
  // Subtracting 1 turns a zero byte into 0xFF and so sets its high bit, while `~word` drops bytes
  // whose high bit was set already. A borrow can mark a wrong byte only above a real zero, so the
  // yes or no is exact.
  return ((word - kOnes) & ~word & kHighBits) != 0;
}

}  // namespace

SearchPattern::SearchPattern(std::string_view text) : folded_(text) {
  for (char& c : folded_) {
    // The cast to unsigned char keeps codes above 127 from becoming negative indexes.
    c = static_cast<char>(kFolded[static_cast<unsigned char>(c)]);
  }
}

// Reads as many bytes as the pattern has, with no check of its own: callers must pass a start at
// most line size minus pattern size.
bool SearchPattern::matches_at(const unsigned char* text) const {
  const auto* pattern = reinterpret_cast<const unsigned char*>(folded_.data());
  for (std::size_t j = 0; j < folded_.size(); ++j) {
    if (kFolded[text[j]] != pattern[j]) {
      return false;
    }
  }
  return true;
}

std::size_t SearchPattern::find_in(std::string_view line, std::size_t from) const {
  const std::size_t n = folded_.size();
  // The size test comes before the subtraction, which would otherwise wrap round for a line
  // shorter than the pattern.
  if (n == 0 || line.size() < n || from > line.size() - n) {
    return std::string_view::npos;
  }
  const auto* text = reinterpret_cast<const unsigned char*>(line.data());
  const std::size_t last_start = line.size() - n;
  const auto first = static_cast<unsigned char>(folded_[0]);
  // Eight places at a time, looking for the first character: with bit 0x20 set on every byte
  // an upper-case letter meets its lower-case form (and a few other codes meet too, which the
  // full comparison sorts out); a first character without that bit is looked for as it is.
  const std::uint64_t fold_bit = (first & 0x20) != 0 ? 0x20 * kOnes : 0;
  const std::uint64_t wanted = first * kOnes;
  std::size_t i = from;
  // All eight starts must be possible ones, which also keeps the eight-byte read inside the line.
  // With 20 characters and a pattern of 3, the last start is 17: blocks run at 0 and 8, and the
  // loop below tries 16 and 17.
  for (; i + 8 <= last_start + 1; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text + i, sizeof word);
    // A byte equal to the wanted one becomes zero under the exclusive or. Byte order does not
    // matter, since a hit only leads to trying the eight places from left to right.
    if (!HasZeroByte((word | fold_bit) ^ wanted)) {
      continue;
    }
    for (std::size_t k = i; k < i + 8; ++k) {
      if (kFolded[text[k]] == first && matches_at(text + k)) {
        return k;
      }
    }
  }
  for (; i <= last_start; ++i) {
    if (kFolded[text[i]] == first && matches_at(text + i)) {
      return i;
    }
  }
  return std::string_view::npos;
}

std::size_t SearchPattern::rfind_in(std::string_view line, std::size_t before) const {
  const std::size_t n = folded_.size();
  if (n == 0 || line.size() < n || before == 0) {
    return std::string_view::npos;
  }
  const auto* text = reinterpret_cast<const unsigned char*>(line.data());
  // `i` starts one above the first place tried because the loop lowers it before use, which lets
  // it reach 0 without wrapping. A line of 10, a pattern of 3 and `before` 5 start at 4; `before`
  // as npos starts at 7.
  std::size_t i = std::min(before - 1, line.size() - n) + 1;
  while (i-- > 0) {
    if (matches_at(text + i)) {
      return i;
    }
  }
  return std::string_view::npos;
}

std::string_view ReachablePart(std::string_view line, std::size_t pattern_size) {
  // Keeps a match's first character within the highest column the cursor can hold, though its tail
  // may lie beyond. For a pattern of 3 the part is 32769 long, so the last start is 32766, column
  // 32767.
  const std::size_t reach = static_cast<std::size_t>(kMaxEditorColumn) - 1 + pattern_size;
  return line.substr(0, std::min(line.size(), reach));
}

std::optional<TextMatch> FindForward(const TextBuffer& buffer, const SearchPattern& pattern,
                                     CursorPlace from) {
  const int in_use = buffer.lines_in_use();
  if (pattern.empty()) {
    return std::nullopt;
  }
  auto find = [&](int k, std::size_t start) {
    return pattern.find_in(ReachablePart(buffer.line(k), pattern.size()), start);
  };
  // The 1-based column used as a 0-based offset is the place just after the cursor, so repeating a
  // search leaves the match it stands on.
  const auto after_cursor = static_cast<std::size_t>(from.column);
  if (from.line <= in_use) {
    if (std::size_t at = find(from.line, after_cursor); at != std::string_view::npos) {
      return TextMatch{from.line, static_cast<int>(at) + 1, false};
    }
  }
  for (int k = from.line + 1; k <= in_use; ++k) {
    if (std::size_t at = find(k, 0); at != std::string_view::npos) {
      return TextMatch{k, static_cast<int>(at) + 1, false};
    }
  }
  for (int k = 1; k < from.line && k <= in_use; ++k) {
    if (std::size_t at = find(k, 0); at != std::string_view::npos) {
      return TextMatch{k, static_cast<int>(at) + 1, true};
    }
  }
  if (from.line <= in_use) {
    // Places after the cursor were ruled out at the start, so this finds a match at or before it.
    // npos is the largest value and fails the test by itself.
    if (std::size_t at = find(from.line, 0); at < after_cursor) {
      return TextMatch{from.line, static_cast<int>(at) + 1, true};
    }
  }
  return std::nullopt;
}

std::optional<TextMatch> FindBackward(const TextBuffer& buffer, const SearchPattern& pattern,
                                      CursorPlace from) {
  const int in_use = buffer.lines_in_use();
  if (pattern.empty()) {
    return std::nullopt;
  }
  auto rfind = [&](int k, std::size_t before) {
    return pattern.rfind_in(ReachablePart(buffer.line(k), pattern.size()), before);
  };
  const auto cursor_at = static_cast<std::size_t>(from.column - 1);
  if (from.line <= in_use) {
    if (std::size_t at = rfind(from.line, cursor_at); at != std::string_view::npos) {
      return TextMatch{from.line, static_cast<int>(at) + 1, false};
    }
  }
  // A cursor below the text starts at the last line in use.
  for (int k = std::min(from.line - 1, in_use); k >= 1; --k) {
    if (std::size_t at = rfind(k, std::string_view::npos); at != std::string_view::npos) {
      return TextMatch{k, static_cast<int>(at) + 1, false};
    }
  }
  for (int k = in_use; k > from.line; --k) {
    if (std::size_t at = rfind(k, std::string_view::npos); at != std::string_view::npos) {
      return TextMatch{k, static_cast<int>(at) + 1, true};
    }
  }
  if (from.line <= in_use) {
    // The last match in the line is enough: one before the cursor would have been returned by the
    // first step.
    if (std::size_t at = rfind(from.line, std::string_view::npos);
        at != std::string_view::npos && at >= cursor_at) {
      return TextMatch{from.line, static_cast<int>(at) + 1, true};
    }
  }
  return std::nullopt;
}

}  // namespace tovmu
