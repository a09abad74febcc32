// The search pattern against a plain model on generated lines: every start and limit, lines
// and patterns drawn from codes that differ only by the case bit (a A @ ` 0x87 0xA7), so that
// the eight-at-a-time scan's false candidates and its tail both meet real matches.
#include "editor/text_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

namespace tovmu {
namespace {

char Folded(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool ModelMatchAt(std::string_view line, std::string_view pattern, std::size_t at) {
  if (at + pattern.size() > line.size()) {
    return false;
  }
  for (std::size_t j = 0; j < pattern.size(); ++j) {
    if (Folded(line[at + j]) != Folded(pattern[j])) {
      return false;
    }
  }
  return true;
}

TEST(SearchPatternTest, AgreesWithAPlainSearch) {
  const std::string kCodes = "aA@`\x87\xA7 b";
  std::mt19937 random(1723);
  auto text = [&](std::size_t length) {
    std::string out;
    for (std::size_t k = 0; k < length; ++k) {
      out += kCodes[random() % kCodes.size()];
    }
    return out;
  };
  for (int round = 0; round < 3000; ++round) {
    const std::string line = text(random() % 40);
    const std::string pattern = text(1 + random() % 3);
    const SearchPattern search(pattern);
    for (std::size_t from = 0; from <= line.size() + 1; ++from) {
      std::size_t expected = std::string_view::npos;
      for (std::size_t at = from; at < line.size(); ++at) {
        if (ModelMatchAt(line, pattern, at)) {
          expected = at;
          break;
        }
      }
      ASSERT_EQ(search.find_in(line, from), expected) << "'" << line << "' '" << pattern << "'";
      std::size_t last = std::string_view::npos;
      for (std::size_t at = 0; at < from && at < line.size(); ++at) {
        if (ModelMatchAt(line, pattern, at)) {
          last = at;
        }
      }
      ASSERT_EQ(search.rfind_in(line, from), last) << "'" << line << "' '" << pattern << "'";
    }
  }
}

TEST(SearchPatternTest, AnEmptyPatternMatchesNothing) {
  const SearchPattern empty("");
  EXPECT_EQ(empty.find_in("abc", 0), std::string_view::npos);
  EXPECT_EQ(empty.rfind_in("abc", 3), std::string_view::npos);
}

}  // namespace
}  // namespace tovmu
