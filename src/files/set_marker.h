// The marker of a replacement set, whose layout and states replacement_set.h tells: what it
// records of each file, its bytes written and read back, the rules on the names it may hold,
// and the open marker of one installation. The moves of the set's files, each checked against
// that record, are set_moves.h's; when each step runs, installing and repairing a set,
// replacement_set.cpp's. Only those two files use what is here.
#pragma once

#include <sys/types.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/file_error.h"
#include "files/owned_descriptor.h"
#include "files/replacement_set.h"

namespace tovmu::set_parts {

inline constexpr std::string_view kHeader = "tovmu replacement set 2\n";
inline constexpr std::string_view kInstalling = "installing";
inline constexpr std::string_view kRestoring = "restoring ";

// Device and inode: what a name must still hold for the program to act on it.
struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Identity&) const = default;
};

struct SetFile {
  std::string target;
  std::optional<Identity> old_file;  // nothing: no old regular file stood at the target
  std::string temporary;
  Identity new_file;
  std::string kept;  // empty exactly when there is no old file
};

std::optional<Identity> RegularFileAt(const std::string& path);

// Whether the name holds the very file recorded: a regular file (not a link) of that identity.
bool Holds(const std::string& path, const std::optional<Identity>& identity);

// The marker's bytes up to and including "end" and its NUL; the cause follows when restoring.
std::string MarkerBytes(std::string_view state, const std::vector<SetFile>& files,
                        const std::string* cause = nullptr);

// A fresh kept name for the target: unpredictable, so that nobody can plant anything at it in
// advance, and never one that exists (the caller creates it exclusively and draws again).
std::string DrawKeptName(const std::string& target);

// Whether the file is one of the set's own, under the program's patterns: the target one of
// the base's names, in the base's directory, each once; its temporary and kept names of the
// program's patterns for that target, beside it.
bool BelongsToSet(const SetFile& file, const std::string& prefix, const std::string& base_last,
                  std::span<const std::string_view> endings);

bool NoTargetTwice(const std::vector<SetFile>& files);

enum class MarkerForm { kWhole, kTorn, kForeign };

struct ParsedMarker {
  MarkerForm form = MarkerForm::kForeign;
  std::string_view state;
  std::vector<SetFile> files;
  std::string cause;
};

// A marker cut short by a stop while it was written (the header, the state or the list
// incomplete) is torn: nothing was kept aside or renamed before it was complete and synced.
ParsedMarker Parse(const std::string& bytes);

// A marker's content written again by a repair: a new file renamed over the old one, so that a
// marker left by another trusted user (root) can be carried on by this one. On disk, with its
// directory entry, when it succeeds; when it fails the marker is as it was.
FileStatus RewriteMarkerForRepair(const std::string& path, const std::string& bytes);

// The open marker of one installation, created by it.
class Marker {
 public:
  explicit Marker(std::string path) : path_(std::move(path)) {}

  const std::string& path() const { return path_; }

  // Creates the marker, which must not exist (the repair has run under the set lock, so
  // anything there was put there by someone else), in the state installing, synced with its
  // directory entry.
  FileStatus create(const std::vector<SetFile>& files);

  // The whole marker written again (a kept name was drawn anew).
  FileStatus rewrite(const std::vector<SetFile>& files);

  FileStatus set_state(std::string_view state);

  // Restoring, with the cause after the list, so the next run can tell the operator.
  void set_restoring(const std::string& cause);

  // The cause after the list, the state left as it is: why a marker whose renames are all done
  // stays (its kept copies could not be removed), for the next run to tell when it removes them.
  void record_cause(const std::string& cause);

  // Removes the marker, syncing its directory: what the marker's removal stands after (the old
  // files put back) is on disk already.
  void remove();

  // Removes the marker and leaves its directory to be synced by whatever comes next: once the
  // new set is on disk and its kept copies gone, a marker that a power cut brings back only
  // makes the next run remove it again.
  void remove_unsynced();

  // Leaves the marker on disk for the next run.
  void close();

 private:
  std::string path_;
  OwnedDescriptor fd_;
  off_t end_ = 0;
};

}  // namespace tovmu::set_parts
