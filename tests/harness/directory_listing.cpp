/*
 * Collects each entry's last path component in a set, without descending, so iteration order never
 * matters.
 */
#include "harness/directory_listing.h"

namespace tovmu::testing {

std::set<std::string> NamesIn(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

}  // namespace tovmu::testing
