// The recovery copy of an edit: the lines as the editor holds them, kept beside the data file
// while they differ from it, hidden as ".NAME.tovmu-recover", so that a session that drops or a
// program that is stopped loses no typed text. The copy says whose it is (the data file's name,
// its directory, its identity, size and time at the load, the configuration and database) and
// when it was written. Writing it (a temporary, synced, renamed), reading it back under bounds
// and removing it are here; when the edit writes, offers and removes it is the edit operation's
// (operations/edit_database.cpp, operations/edit_recovery.h).
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doorfiles/data_file_lines.h"
#include "files/file_error.h"
#include "files/file_identity.h"
#include "support/line_array.h"

namespace tovmu {

// The most bytes a copy may have to be read: the editor's lines at their longest, with room for
// a long file's lines past the editor. A larger file at the copy's name is refused unread.
constexpr off_t kMaxRecoveryCopyBytes = 256L * 1024 * 1024;

// Whose a copy is and when it was written.
struct RecoveryOrigin {
  std::string data_file;       // the data file's last part, as the edit found it
  std::string configuration;   // the configuration file's path, as given
  std::string database_name;   // the entry's database_name
  dev_t directory_device = 0;  // the directory that holds the data file
  ino_t directory_inode = 0;
  std::optional<FileIdentity> loaded;  // the data file at the load; nothing: there was none
  std::timespec copied{};              // when the copy was written (the system's real time)
};

// What a copy holds besides its origin: the editor's array (its capacity included) and the
// lines past the editor's reach.
struct RecoveredText {
  LineArray lines;
  LinesPastTheEditor past_editor;
};

struct RecoveryCopy {
  RecoveryOrigin origin;
  RecoveredText text;
};

// The copy's path for a data file: beside the file the name means (as found, or as given when
// there is none), "." + its last part + ".tovmu-recover".
std::string RecoveryCopyPathFor(std::string_view data_file_name);

// The identity of the directory that holds the data file, for the origin.
void SetDirectoryOf(std::string_view data_file_name, RecoveryOrigin& origin);

// Writes the copy whole or not at all: a temporary of the program's own pattern, mode 0600,
// synced and renamed over the old copy. Anything but an old copy of the running user's at the
// name (another user's file, a FIFO, a directory) refuses the write with a cause; a link there
// is replaced itself, never written through. `origin.copied` is set to the time of writing.
FileStatus WriteRecoveryCopy(std::string_view data_file_name, RecoveryOrigin& origin,
                             const LineArray& lines, const LinesPastTheEditor& past);

enum class CopyFinding {
  kNone,     // no file at the copy's name
  kRefused,  // something stands there that is not a whole copy of the running user's
  kFound,
};

struct CopyReading {
  CopyFinding finding = CopyFinding::kNone;
  std::string cause;  // for kRefused: why, naming the file
  RecoveryCopy copy;  // for kFound
};

// Reads the copy of the data file: opened without following a link and without waiting on a
// FIFO, a regular file owned by the running user, at most kMaxRecoveryCopyBytes, whole and of
// this layout. Nothing is changed on disk. With `origin_only` the lines are not kept.
CopyReading ReadRecoveryCopy(std::string_view data_file_name, bool origin_only = false);

// Whether the copy's origin is this data file: the same last part in the same directory (a copy
// carried over from another file or another directory is not this file's).
bool CopyBelongsTo(const RecoveryOrigin& origin, std::string_view data_file_name);

// Removes the copy when it is a regular file of the running user (nothing else at the name is
// touched), and syncs its directory. Returns whether a copy was removed.
bool RemoveRecoveryCopy(std::string_view data_file_name);

// The copy's time for the operator: "YYYY-MM-DD HH:MM:SS", local time.
std::string CopyTimeText(const std::timespec& copied);

}  // namespace tovmu
