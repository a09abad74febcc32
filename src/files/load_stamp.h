// What a file was when the program loaded it: its identity, size and modification time, or that
// there was no file. Later the stamp tells whether the file is still the one that was loaded or
// was changed on disk meanwhile (written in place, or replaced by a rename). How an identity is
// read from the system is file_identity.h's.
#pragma once

#include <optional>
#include <string>

#include "files/file_identity.h"

namespace tovmu {

struct LoadStamp {
  std::optional<FileIdentity> file;  // nothing: no file stood at the path at the load

  // The file at the path now, links followed.
  static LoadStamp Take(const std::string& path);

  // Whether the path still holds the same file, unchanged (or still none).
  bool still_holds(const std::string& path) const { return Take(path) == *this; }

  bool operator==(const LoadStamp& other) const = default;
};

}  // namespace tovmu
