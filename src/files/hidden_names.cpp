// The rule the hidden names follow; which names there are is in hidden_names.h.
#include "files/hidden_names.h"

#include <algorithm>

#include "files/file_path.h"

namespace tovmu {
namespace {

// Plain ranges keep the answer independent of the locale, and a negative char simply matches none
// of them.
bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string HiddenPathBeside(const std::string& beside, std::string_view name,
                             std::string_view ending) {
  std::string path = DirectoryPrefixOf(beside);
  path += '.';
  path += name;
  path += ending;
  return path;
}

bool IsHiddenNameOf(std::string_view candidate, std::string_view name, std::string_view infix,
                    std::size_t letters) {
  // The 1 is the leading dot: for the name "DATA" and the infix ".", head is 6, so with six
  // letters only a 12-character candidate can match.
  std::size_t head = 1 + name.size() + infix.size();
  // The length is compared first because front() needs a non-empty view and substr throws when its
  // start lies past the end.
  if (candidate.size() != head + letters || candidate.front() != '.' ||
      candidate.substr(1, name.size()) != name ||
      candidate.substr(1 + name.size(), infix.size()) != infix) {
    return false;
  }
  std::string_view tail = candidate.substr(head);
  return std::all_of(tail.begin(), tail.end(), IsLetterOrDigit);
}

}  // namespace tovmu
