// The lines of a text by the line-end rule, byte by byte, for the tests that hold a reader to
// it: the text ends at the first Ctrl-Z; CR LF, a lone CR and a lone LF each end a line; a last
// line without a line end counts. Written as plainly as it can be, so that a fault in it is
// seen at once; the readers it checks are the fast ones.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tovmu::testing {

inline std::vector<std::string> ModelLines(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    const char c = bytes[k];
    if (c != '\r' && c != '\n') {
      line += c;
      continue;
    }
    lines.push_back(line);
    line.clear();
    if (c == '\r' && k + 1 < bytes.size() && bytes[k + 1] == '\n') {
      ++k;
    }
  }
  if (!bytes.empty() && bytes.back() != '\r' && bytes.back() != '\n') {
    lines.push_back(line);
  }
  return lines;
}

}  // namespace tovmu::testing
