// Turning names from the configuration file into paths of this system: "\" as a separator and
// a case-insensitive search for existing files. Opening and creating the files is the business
// of text_input_file.cpp and replacement_file.cpp.
#include "files/file_path.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

#include "files/ascii_case.h"

namespace tovmu {
namespace {

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The one entry of the directory whose name matches the component ignoring case; empty when
// there is none or more than one (an ambiguous name is not guessed at).
std::string UniqueMatchIn(const std::string& directory, std::string_view component) {
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (dir == nullptr) {
    return {};
  }
  std::string match;
  int matches = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (SameIgnoringAsciiCase(entry->d_name, component)) {
      match = entry->d_name;
      ++matches;
    }
  }
  ::closedir(dir);
  return matches == 1 ? match : std::string();
}

std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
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

constexpr int kMostLinksFollowed = 40;

}  // namespace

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
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string LastPartOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

FileStatus FollowTrustedLinks(const std::string& path, std::string& resolved,
                              std::vector<FollowedLink>* followed_links) {
  resolved = path;
  if (followed_links != nullptr) {
    followed_links->clear();
  }
  for (int followed = 0;; ++followed) {
    struct stat link {};
    if (::lstat(resolved.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
      return FileStatus::Ok();  // not a link, or nothing there: the caller's open will tell
    }
    if (followed == kMostLinksFollowed) {
      errno = ELOOP;
      return FailureFromErrno("follow the links of", path);
    }
    std::string directory = DirectoryOf(resolved);
    struct stat holder {};
    bool trusted = link.st_uid == ::geteuid() ||
                   (::stat(directory.c_str(), &holder) == 0 && link.st_uid == holder.st_uid);
    if (!trusted) {
      return FileStatus::Failure(error_number::kPermissionDenied,
                                 "cannot use " + path + ": " + resolved +
                                     " is a link of another user, which is not followed");
    }
    if (followed_links != nullptr && link.st_uid != ::geteuid()) {
      followed_links->push_back({resolved, link.st_uid});
    }
    char buffer[PATH_MAX];
    ssize_t length = ::readlink(resolved.c_str(), buffer, sizeof buffer);
    if (length < 0) {
      return FailureFromErrno("follow the link", resolved);
    }
    std::string target(buffer, static_cast<std::size_t>(length));
    if ((!target.empty() && target.front() == '/') || resolved.find('/') == std::string::npos) {
      resolved = target;
    } else {
      resolved = (directory == "/" ? std::string() : directory) + "/" + target;
    }
  }
}

}  // namespace tovmu
