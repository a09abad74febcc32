// How names from the configuration file become paths on this system. The data came from a
// case-insensitive system with "\" as its separator: "\" separates directories here too, and an
// existing file that is not found under its exact name is found by a unique case-insensitive
// match of each missing part of the path. Files created keep the name as given.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace tovmu
