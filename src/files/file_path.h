// How names from the configuration file become paths on this system. The data came from a
// case-insensitive system with "\" as its separator: "\" separates directories here too, and an
// existing file that is not found under its exact name is found by a unique case-insensitive
// match of each missing part of the path. Files created keep the name as given.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "files/file_error.h"

namespace tovmu {

// The name with every "\" turned into "/".
std::string NativeName(std::string_view name);

// The path of the existing file the name means: the exact path when it exists, else the unique
// case-insensitive match (directory by directory), else the native name unchanged.
std::string ResolveExistingPath(std::string_view name);

// Where a file the name means is written: the existing file's path (ResolveExistingPath), or,
// for a file that does not exist yet, its directory found as an existing path and its own
// name kept as given.
std::string ResolvePathToCreate(std::string_view name);

// The one entry of the open directory whose name matches `part` ignoring case; empty when
// there is none or more than one (an ambiguous name is not guessed at). `directory` may be
// open for lookups only (O_PATH).
std::string UniqueMatchAt(int directory, std::string_view part);

// The directory part of a path: "." for a bare name, "/" for a name in the root.
std::string DirectoryOf(const std::string& path);
// The directory part of a path as a prefix to put a name after: up to and with its last "/",
// "" for a bare name.
std::string DirectoryPrefixOf(const std::string& path);
// The last part of a path, after its last "/".
std::string LastPartOf(const std::string& path);

// The file that the links in `path` lead to, in any part of it (path_walk.h): a link is followed
// only when it belongs to the running user or to the owner of the directory that holds it (the
// rule the kernel applies in sticky directories), so a link planted by another user cannot send
// a read or a replacement to a file of that user's choosing. What comes back is the path
// without the links that were followed (a missing target stays the path the last link names;
// a part that cannot be passed ends it with the rest as given). A link of another owner is
// refused (70) with a cause that names it; more than 40 links give the system's "too many
// levels" failure.
//
// `followed`, when given, receives every link followed that belongs to someone other than the
// running user: what it leads to is read or written on that owner's behalf (trusted_open.h
// checks that they could have done so themselves).
struct FollowedLink {
  std::string link;  // the link's path, as it was met
  uid_t owner = 0;
};
FileStatus FollowTrustedLinks(const std::string& path, std::string& resolved,
                              std::vector<FollowedLink>* followed = nullptr);

}  // namespace tovmu
