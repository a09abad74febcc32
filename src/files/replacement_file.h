// A file that replaces its target whole or not at all. The bytes go to a temporary file in the
// target's directory; finish() flushes them to disk, install() renames the temporary file over
// the target. Destroyed before install() (a quit, an error), it removes the temporary file and
// the old target stays as it was. Files that other programs read are written only this way.
// Replacing several files as one set is replacement_set.h's business.
//
// The temporary file is named "." + the target's name + ".tovmu-new." + six letters or digits:
// the program's own infix, which nobody gives a file by chance (an operator's ".X.backup" or a
// neighbour's ".X.before" is never taken for one). Such a file is what a killed run leaves
// behind; create() removes those of its own target that are regular files the running user
// could have made there, which is safe only while no other copy of the program writes that
// target: the caller holds the configuration lock (configuration_lock.h), and for the files of
// a set, which two configurations may share, the set's own lock too (set_lock.h).
#pragma once

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "files/file_error.h"
#include "files/file_identity.h"
#include "files/owned_descriptor.h"
#include "files/temporary_path.h"

namespace tovmu {

// How create() treats a symbolic link at the name it is given.
enum class LinkRule {
  // The operator's own files (the configuration file, data files), which may be kept elsewhere
  // through a link: a link is followed when it is trusted (FollowTrustedLinks) and, when it is
  // another user's, leads where that user could have put the file themselves (user_access.h);
  // otherwise the replacement is refused.
  kFollowTrusted,
  // Files of the program's own making (the derived files): the new file is renamed over the
  // name itself, so a link standing there goes and whatever it points to is never written.
  // Links in the directory parts of the name are judged as under kFollowTrusted.
  kReplaceLink,
};

// How many bytes a replacement file hands to the system before it asks for them to be written
// to disk: large enough that the disk gets whole runs of blocks, small enough that it starts
// well before a derived file of a few megabytes is complete.
constexpr off_t kWriteOutStep = 1024 * 1024;

class ReplacementFile {
 public:
  // Moves hand the file on, its temporary file with it; one moved from holds none, to be
  // created again or destroyed.
  ReplacementFile() = default;

  // Starts the replacement of the file the name means: an existing file under its resolved
  // path (ResolveExistingPath), otherwise a new file under the name as given. The new file
  // takes the mode, owner and group of the file it replaces (owner and group as far as the
  // process may set them; a link replaced under kReplaceLink counts as no file). Stale
  // temporary files of the same target are removed first (see above).
  //
  // Under kReplaceLink the old file is the program's own making, and whoever could create it
  // first (a neighbour in a sticky shared directory) must not get the new one: its owner is
  // kept only when that owner owns the directory or is `source_owner` (the owner of the file
  // the new one is made from, the data file). Otherwise the new file is the process's own,
  // owner and group, its mode the old file's without anything beyond 0644, and note() says so.
  FileStatus create(std::string_view name, LinkRule links = LinkRule::kFollowTrusted,
                    std::optional<uid_t> source_owner = std::nullopt);
  bool is_open() const { return fd_.is_open(); }
  const std::string& target() const { return target_; }
  // The temporary file's path; empty once installed or discarded.
  const std::string& temporary() const { return temporary_.path(); }
  // What the operator should hear of the replacement though it succeeds (the old file's owner
  // not kept, see create()); empty when nothing.
  const std::string& note() const { return note_; }

  // Buffered; a failure is reported here or at the latest by finish(). Every kWriteOutStep
  // bytes the system is asked to start writing what came so far to disk, so that the disk
  // works while the caller makes the next bytes and finish() finds little left to wait for.
  FileStatus write(std::string_view bytes);
  // Text output as on the console: the text, then CR LF.
  FileStatus write_line(std::string_view text);
  // Hands the buffer to the system and asks it to start writing the rest to disk, without
  // waiting: a caller that finishes several files starts each first, so the disk writes them
  // together and the first one's sync commits the others' place on disk as well. A failure is
  // kept for finish() to report.
  void start_write_out();
  // Has finish() date the file `time` when its last write left it earlier: a file made from
  // another that is dated ahead of this machine's clock is then never older than its source.
  // Where the time cannot be set the file keeps its own (nothing fails for it).
  void modified_no_earlier_than(const std::timespec& time) { earliest_modified_ = time; }
  // Flushes everything to disk (fsync) and closes the temporary file.
  FileStatus finish();
  // The finished file's identity, which the installed target keeps (a rename changes none of
  // it); empty before finish().
  const FileIdentity& identity() const { return identity_; }
  // Finishes the file if that has not been done, renames the temporary file over the target
  // and syncs the directory.
  FileStatus install();
  // For a caller that has renamed the finished temporary file itself (replacement_set.cpp):
  // the file is in place, so nothing is left to remove.
  void forget_temporary() { temporary_.keep(); }

 private:
  FileStatus flush();
  FileStatus write_through(std::string_view bytes);
  void write_out_from(off_t from);
  void discard();
  FileStatus fail(FileStatus failure);  // keeps the failure, drops the temporary file

  OwnedDescriptor fd_;
  off_t written_ = 0;      // bytes handed to the system
  off_t written_out_ = 0;  // of them, those whose writing to disk was started
  FileStatus failure_;     // once a step has failed, every later step reports it
  bool finished_ = false;
  FileIdentity identity_;
  std::string target_;
  TemporaryPath temporary_;  // removed with the file unless it was installed
  std::string note_;
  std::string buffer_;
  std::optional<std::timespec> earliest_modified_;
};

// Whether `name` (the last part of a path) is a temporary file that create() makes for a
// target whose last part is `target_name`.
bool IsTemporaryNameOf(std::string_view name, std::string_view target_name);

}  // namespace tovmu
