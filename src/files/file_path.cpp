// Turning names from the configuration file into paths of this system: "\" as a separator and
// a case-insensitive search for existing files. Opening and creating the files is the business
// of text_input_file.cpp and replacement_file.cpp.
#include "files/file_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>
#include <vector>

#include "files/ascii_case.h"
#include "files/directory_stream.h"
#include "files/owned_descriptor.h"
#include "files/path_walk.h"

namespace tovmu {
namespace {

bool Exists(const std::string& path) {
  struct stat info {};
  // Looks at the name itself, so a link whose target is missing still counts as existing. A failed
  // lookup of another kind, such as a directory that may not be searched, counts as missing.
  return ::lstat(path.c_str(), &info) == 0;
}

std::string UniqueMatchIn(const std::string& directory, std::string_view component) {
  // O_PATH is enough here because UniqueMatchAt opens the directory again for reading. An empty
  // prefix has to become ".", since open refuses an empty name.
  OwnedDescriptor fd(
      ::open(directory.empty() ? "." : directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!fd.is_open()) {
    return {};
  }
  return UniqueMatchAt(fd.get(), component);
}

std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  // The bound includes the size so that a trailing separator yields a last empty part: "a/" gives
  // "a" and "", and joining the parts with "/" gives the path back.
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) {
      slash = path.size();
    }
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

}  // namespace

std::string UniqueMatchAt(int directory, std::string_view part) {
  // A descriptor opened with O_PATH cannot be listed, so "." is opened through it. The listing
  // also gets its own read position and leaves the caller's descriptor open.
  OwnedDescriptor listing(::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing.is_open()) {
    return {};
  }
  DirectoryStream dir(std::move(listing));
  if (!dir.is_open()) {
    return {};
  }
  std::string match;
  int matches = 0;
  while (const dirent* entry = dir.next()) {
    // The scan goes on after a match, because a second one makes the name ambiguous: "Data" and
    // "DATA" count 2, and the result is empty.
    if (SameIgnoringAsciiCase(entry->d_name, part)) {
      match = entry->d_name;
      ++matches;
    }
  }
  return matches == 1 ? match : std::string();
}

std::string NativeName(std::string_view name) {
  std::string native(name);
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

std::string ResolveExistingPath(std::string_view name) {
  std::string native = NativeName(name);
  if (native.empty() || Exists(native)) {
    return native;
  }
  std::string resolved;
  bool first = true;
  for (std::string_view component : Components(native)) {
    if (!first) {
      resolved += '/';
    }
    first = false;
    std::string directory = resolved;  // "" for the current directory, else ends in "/"
    // Empty parts (a leading "/", doubled or trailing separators) and "." or ".." stand as
    // they are.
    if (component.empty() || component == "." || component == "..") {
      // For "/a" the empty first part adds nothing, and the separator put before "a" then makes
      // the path absolute.
      resolved += component;
      continue;
    }
    std::string exact = resolved + std::string(component);
    if (Exists(exact)) {
      resolved = exact;
      continue;
    }
    std::string match = UniqueMatchIn(directory, component);
    if (match.empty()) {
      // One part without a unique match drops the matches made before it too, which is why
      // ResolvePathToCreate looks the directory up again by itself.
      return native;
    }
    resolved += match;
  }
  return resolved;
}

std::string ResolvePathToCreate(std::string_view name) {
  std::string resolved = ResolveExistingPath(name);
  if (resolved.empty() || Exists(resolved)) {
    return resolved;
  }
  std::size_t slash = resolved.rfind('/');
  if (slash == std::string::npos || slash == 0) {
    return resolved;
  }
  // With a directory "DATA" and no such file in it, "data/New.txt" comes back unchanged from the
  // first search; here "data" becomes "DATA" and "/New.txt" is put back, giving "DATA/New.txt".
  return ResolveExistingPath(resolved.substr(0, slash)) + resolved.substr(slash);
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string DirectoryPrefixOf(const std::string& path) {
  // Keeps the "/", so this prefix followed by LastPartOf gives the whole path again.
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string LastPartOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

FileStatus FollowTrustedLinks(const std::string& path, std::string& resolved,
                              std::vector<FollowedLink>* followed_links) {
  PathWalk walk;
  FileStatus status = walk.walk(path, LastLink::kFollow);
  // Set on failure as well, so callers must check the status before they use the path.
  resolved = walk.spelled();
  if (followed_links != nullptr) {
    *followed_links = walk.foreign_links();
  }
  return status;
}

}  // namespace tovmu
