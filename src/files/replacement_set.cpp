// Installing replacement files as one set and repairing a set that a stopped run left half
// replaced: the order of the steps. The marker's layout and the meaning of its states are in
// replacement_set.h; the marker's bytes and name rules are set_marker.h's, the checked moves of
// the files set_moves.h's.
#include "files/replacement_set.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "files/directory_stream.h"
#include "files/directory_sync.h"
#include "files/file_path.h"
#include "files/hidden_names.h"
#include "files/owned_descriptor.h"
#include "files/rename_step.h"
#include "files/set_marker.h"
#include "files/set_moves.h"

namespace tovmu {
namespace {

using namespace set_parts;  // the set's own parts, used by this file alone

constexpr std::string_view kMarkerEnding = ".tovmu-set";
constexpr std::string_view kOldFilesKept = "; the old files were kept";
constexpr std::string_view kOldFilesLater =
    "; the old files could not all be put back yet, the program's next run will do it";
constexpr std::string_view kLeftForTheNextRun = "; the program's next run removes what is left";

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// After a failed step of an installation: the old files back, the marker gone when that
// worked, and the cause that says which. The kept copies and the renames done are on disk
// before anything is put back, so a power cut cannot leave a put-back half done without the
// copies it needs.
FileStatus FailAndPutBack(Marker& marker, const std::vector<SetFile>& files, FileStatus failure) {
  SyncDirectoryOf(marker.path());
  marker.set_restoring(failure.cause);
  std::string why;
  if (!CanPutBack(files, why)) {
    marker.close();
    failure.cause += "; the old files could not be put back safely: " + why +
                     " is no longer the copy that was kept, so the files were left as they "
                     "are and the program's next run will repair them";
    return failure;
  }
  std::string put_back_failure;
  std::string left_over;
  if (!PutBackOldFiles(files, put_back_failure, left_over)) {
    marker.close();
    failure.cause += kOldFilesLater;
  } else if (!left_over.empty()) {
    // The old files are back; the marker stays for what could not be removed beside them.
    marker.close();
    failure.cause += std::string(kOldFilesKept) + ", but " + left_over;
    failure.cause += kLeftForTheNextRun;
  } else {
    marker.remove();
    failure.cause += kOldFilesKept;
  }
  return failure;
}

void RemoveMarker(const std::string& path) {
  RemoveThroughStep(path);
  SyncDirectoryOf(path);
}

// A repair that made the set whole but could not remove the copies of old files kept beside
// it: the marker, which names them, stays, and the set is not replaced again until a later run
// has removed them, so that such copies never pile up.
SetRepair KeptCopiesStay(const std::string& base, const std::string& path,
                         const std::string& not_removed, SetRepair& repair) {
  repair.status = FileStatus::Failure(
      error_number::kPathFileAccess,
      "the files of " + base + " are whole, but the copies of their old files kept beside them " +
          "cannot be removed yet (" + not_removed + "); " + path +
          " stays, and the files are not replaced again until a later run has removed them");
  return repair;
}

// The last step of a repair whose renames are all done: the kept copies go, then the marker.
SetRepair RemoveKeptCopiesAndMarker(const std::string& base, const std::string& path,
                                    const std::vector<SetFile>& files, SetRepair& repair) {
  std::string not_removed;
  if (!RemoveKeptCopies(files, not_removed)) {
    return KeptCopiesStay(base, path, not_removed, repair);
  }
  RemoveMarker(path);
  return repair;
}

SetRepair Refused(std::string_view base, const std::string& marker, std::string_view why,
                  int error = error_number::kBadFileContent) {
  SetRepair repair;
  repair.status =
      FileStatus::Failure(error, "cannot repair the files of " + std::string(base) + ": " + marker +
                                     " " + std::string(why) + "; it was left alone");
  return repair;
}

// The marker's bytes, read only when the marker may be trusted: a regular file owned by root,
// by the owner of its directory or by the running user, no larger than a marker can be.
// Opened without following a link and without blocking on a FIFO. Nothing comes back when the
// bytes were read; otherwise what the repair ends with (no marker: nothing to do).
std::optional<SetRepair> ReadMarkerBytes(std::string_view base, const std::string& path,
                                         std::string& bytes) {
  OwnedDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.is_open()) {
    if (errno == ENOENT) {
      return SetRepair{};
    }
    return Refused(base, path,
                   errno == ELOOP ? "is a link, not a marker of this program's own"
                                  : "cannot be read (" + FailureFromErrno("open", path).cause + ")",
                   error_number::kPermissionDenied);
  }
  struct stat info {};
  struct stat directory {};
  bool regular = ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode);
  bool trusted =
      regular &&
      (info.st_uid == 0 || info.st_uid == ::geteuid() ||
       (::stat(DirectoryOf(path).c_str(), &directory) == 0 && info.st_uid == directory.st_uid));
  if (!trusted) {
    return Refused(base, path,
                   regular ? "belongs to another user and is not a marker of this program's own"
                           : "is not a marker of this program's own",
                   error_number::kPermissionDenied);
  }
  if (static_cast<std::size_t>(info.st_size) > kMarkerLimit) {
    return Refused(base, path,
                   "holds " + std::to_string(info.st_size) +
                       " bytes, more than a marker of "
                       "this program ever does, and was not read");
  }
  bytes.resize(kMarkerLimit + 1);
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      SetRepair failed;
      failed.status = FailureFromErrno("read the marker", path);
      return failed;
    }
    if (n == 0) {
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  fd.reset();
  if (got > kMarkerLimit) {
    return Refused(base, path, "grew past the size of any marker of this program");
  }
  bytes.resize(got);
  return std::nullopt;
}

// The marker's bytes for a repair to write: the cause goes with them when there is one (once
// restoring, or why a finished set's kept copies stayed), cut as an installation cuts it.
std::string Describe(const std::vector<SetFile>& files, std::string_view state,
                     const std::string& cause) {
  std::string kept_cause = cause.substr(0, kMarkerLimit / 4);
  return MarkerBytes(state, files, state == kRestoring || !cause.empty() ? &kept_cause : nullptr);
}

// How a repair has the marker name a kept name it drew anew, in the state it has.
RecordNames RecordFor(const std::string& path, const ParsedMarker& parsed) {
  return [&path, &parsed](const std::vector<SetFile>& files) {
    return RewriteMarkerForRepair(path, Describe(files, parsed.state, parsed.cause));
  };
}

// The first step of a repair: the marker read, when it may be trusted, and taken apart, when it
// names only the set's own files, each once. Nothing comes back for a marker to act on (whole,
// or torn by a stop while it was written); otherwise what the repair ends with.
std::optional<SetRepair> ReadTrustedMarker(const SetNames& names, const std::string& path,
                                           ParsedMarker& parsed) {
  const std::string& base = names.lock.base();
  std::string bytes;
  if (std::optional<SetRepair> stop = ReadMarkerBytes(base, path, bytes)) {
    return stop;
  }
  parsed = Parse(bytes);
  if (parsed.form == MarkerForm::kForeign) {
    return Refused(base, path, "is not a marker of this program's own");
  }
  if (parsed.form == MarkerForm::kTorn) {
    return std::nullopt;  // its list, cut short, names nothing to act on
  }
  std::string prefix = DirectoryPrefixOf(path);
  for (const SetFile& file : parsed.files) {
    if (!BelongsToSet(file, prefix, LastPartOf(base), names.endings)) {
      return Refused(base, path,
                     "names " + file.target + " (with " + file.temporary +
                         (file.kept.empty() ? std::string() : ", " + file.kept) +
                         "), which is not one of them under this program's names");
    }
  }
  if (!NoTargetTwice(parsed.files)) {
    return Refused(base, path, "names one file twice");
  }
  return std::nullopt;
}

// A run stopped between its renames, its new files all there: the renames are finished, each
// old file that the stopped run had not kept aside yet kept aside first, as the installation
// does, so that a rename failing now can still put every old file back. When one fails (or an
// old file cannot be kept aside), the old files are to go back instead, and the marker says so
// first should that stop too; nothing comes back then, and the cause is the repair's. A run
// stopped after its last rename (or whose marker's removal a power cut took back) left only
// its kept copies and its marker, which go.
std::optional<SetRepair> FinishRenames(const std::string& base, const std::string& path,
                                       ParsedMarker& parsed, SetRepair& repair) {
  auto installed = [](const SetFile& file) { return Holds(file.target, file.new_file); };
  repair.half_replaced = std::any_of(parsed.files.begin(), parsed.files.end(), installed);
  bool all_installed = std::all_of(parsed.files.begin(), parsed.files.end(), installed);
  std::string failure;
  FileStatus kept = KeepOldFilesAside(RecordFor(path, parsed), parsed.files);
  if (!kept.ok()) {
    failure = kept.cause;
  } else if (CompleteRenames(parsed.files, failure)) {
    repair.outcome =
        all_installed ? SetRepair::Outcome::kLeftOversRemoved : SetRepair::Outcome::kCompleted;
    return RemoveKeptCopiesAndMarker(base, path, parsed.files, repair);
  }
  repair.cause = failure;
  // Should the marker keep its state, the put-back still runs: what it leaves, whole or cut
  // short by a stop, the next run repairs from either state.
  (void)RewriteMarkerForRepair(path, Describe(parsed.files, kRestoring, failure));
  parsed.state = kRestoring;
  return std::nullopt;
}

// Every old file is where the marker says it was kept, or still at its target: each goes back.
// One that is at neither any more (PutBackOldFiles then touches nothing) fails the repair, and
// the marker stays: a target without its old file is never told restored.
SetRepair PutBack(const std::string& base, const std::string& path, const ParsedMarker& parsed,
                  SetRepair& repair) {
  std::string put_back_failure;
  std::string not_removed;
  if (!PutBackOldFiles(parsed.files, put_back_failure, not_removed)) {
    repair.status =
        FileStatus::Failure(error_number::kPathFileAccess,
                            put_back_failure + "; the marker " + path + " stays for the next try");
    return repair;
  }
  repair.outcome = SetRepair::Outcome::kRestored;
  if (!not_removed.empty()) {
    return KeptCopiesStay(base, path, not_removed, repair);
  }
  RemoveMarker(path);
  return repair;
}

// An old file's kept copy (`unsafe_kept`) is not the file that was kept: it cannot be put back,
// so the new set, complete on disk since before the marker was written, takes the place of the
// old one; where it is not complete either, the files are left as they are.
SetRepair CompleteInsteadOfPutBack(const std::string& base, const std::string& path,
                                   ParsedMarker& parsed, bool can_complete,
                                   const std::string& unsafe_kept, SetRepair& repair) {
  std::string failure;
  // The other old files still at their targets are kept aside first, so that a rename failing
  // midway leaves each of them a copy to come back from.
  FileStatus kept =
      can_complete ? KeepOldFilesAside(RecordFor(path, parsed), parsed.files) : FileStatus::Ok();
  if (!kept.ok()) {
    failure = kept.cause;
  } else if (can_complete && CompleteRenames(parsed.files, failure)) {
    repair.outcome = SetRepair::Outcome::kCompletedInsteadOfPutBack;
    repair.file = unsafe_kept;
    return RemoveKeptCopiesAndMarker(base, path, parsed.files, repair);
  }
  repair.status = FileStatus::Failure(
      error_number::kPathFileAccess,
      "cannot repair the files of " + base + ": " + unsafe_kept +
          " is no longer the copy of the old file that was kept there, and the new files " +
          (failure.empty() ? std::string("are not all there either")
                           : "could not all be put in place either (" + failure + ")") +
          "; the files were left as they are and " + path + " stays");
  return repair;
}

// The second step of a repair, on a whole marker: what its state and the files on disk allow.
SetRepair FinishOrPutBack(const std::string& base, const std::string& path, ParsedMarker& parsed) {
  SetRepair repair;
  repair.cause = parsed.cause;
  // Both judged on the files as the stopped run left them.
  std::string unsafe_kept;
  bool can_put_back = CanPutBack(parsed.files, unsafe_kept);
  bool can_complete = CanComplete(parsed.files);
  if (parsed.state == kInstalling) {
    if (!can_complete) {
      repair.cause = "the new files were no longer all there";
    } else if (std::optional<SetRepair> finished = FinishRenames(base, path, parsed, repair)) {
      return *finished;
    }
  }
  if (can_put_back) {
    return PutBack(base, path, parsed, repair);
  }
  return CompleteInsteadOfPutBack(base, path, parsed, can_complete, unsafe_kept, repair);
}

}  // namespace

std::string SetMarkerPathFor(std::string_view base) {
  std::string native = NativeName(base);
  return HiddenPathBeside(ResolvePathToCreate(native), LastPartOf(native), kMarkerEnding);
}

SetMarkerFinding LookAtSetMarker(std::string_view base) {
  std::string path = SetMarkerPathFor(base);
  if (!Exists(path)) {
    return SetMarkerFinding::kNone;
  }
  // Only a marker that a repair would act on can tell that its renames are done; anything
  // else at its name stays a set to look at.
  std::string bytes;
  if (ReadMarkerBytes(base, path, bytes)) {
    return SetMarkerFinding::kInterrupted;
  }
  ParsedMarker parsed = Parse(bytes);
  bool all_installed =
      parsed.form == MarkerForm::kWhole && parsed.state == kInstalling && !parsed.files.empty() &&
      std::all_of(parsed.files.begin(), parsed.files.end(),
                  [](const SetFile& file) { return Holds(file.target, file.new_file); });
  return all_installed ? SetMarkerFinding::kKeptCopiesLeft : SetMarkerFinding::kInterrupted;
}

bool HasSetMarker(std::string_view base) {
  return Exists(SetMarkerPathFor(base));
}

std::vector<std::string> SetMarkersIn(const std::string& prefix) {
  std::vector<std::string> bases;
  DirectoryStream dir(prefix.empty() ? "." : prefix.c_str());
  while (const dirent* entry = dir.next()) {
    std::string_view name = entry->d_name;
    if (name.size() > kMarkerEnding.size() + 1 && name.front() == '.' &&
        name.ends_with(kMarkerEnding)) {
      bases.push_back(prefix + std::string(name.substr(1, name.size() - kMarkerEnding.size() - 1)));
    }
  }
  return bases;
}

FileStatus InstallAsSet(std::span<ReplacementFile* const> files, const SetNames& names,
                        std::string* left_over) {
  const std::string& base = names.lock.base();
  if (!names.lock.held()) {
    return FileStatus::Failure(error_number::kPathFileAccess,
                               "cannot replace the files of " + base +
                                   ": their lock is not held; the old files were kept");
  }
  Marker marker(SetMarkerPathFor(base));
  std::string prefix = DirectoryPrefixOf(marker.path());
  std::vector<SetFile> set;
  for (ReplacementFile* file : files) {
    file->start_write_out();
  }
  for (ReplacementFile* file : files) {
    FileStatus finished = file->finish();
    if (!finished.ok()) {
      return finished;
    }
    SetFile entry;
    entry.target = file->target();
    entry.old_file = RegularFileAt(entry.target);
    entry.temporary = file->temporary();
    entry.new_file = {file->identity().device, file->identity().inode};
    if (entry.old_file) {
      entry.kept = DrawKeptName(entry.target);
    }
    if (!BelongsToSet(entry, prefix, LastPartOf(base), names.endings)) {
      return FileStatus::Failure(error_number::kBadFileName, "cannot replace " + entry.target +
                                                                 " as one of the files of " + base +
                                                                 "; the old files were kept");
    }
    set.push_back(std::move(entry));
  }
  FileStatus written = marker.create(set);
  if (!written.ok()) {
    written.cause += kOldFilesKept;
    return written;
  }
  RecordNames record = [&marker](const std::vector<SetFile>& named) {
    return marker.rewrite(named);
  };
  for (SetFile& file : set) {
    if (file.old_file) {
      FileStatus kept = KeepAside(record, set, file);
      if (!kept.ok()) {
        return FailAndPutBack(marker, set, kept);
      }
    }
  }
  // The kept copies reach the disk with the renames: only a rename that fails needs them, and
  // should the renames not reach it, the marker has the next run finish them.
  for (std::size_t i = 0; i < set.size(); ++i) {
    if (RenameThroughStep(set[i].temporary, set[i].target) != 0) {
      return FailAndPutBack(marker, set, WriterFailure("replace", set[i].target));
    }
    files[i]->forget_temporary();
  }
  // Every rename done: the kept copies can serve nothing more, and their removal goes to disk
  // with the renames.
  std::string not_removed;
  bool removed = RemoveKeptCopies(set, not_removed);
  SyncDirectoryOf(marker.path());
  if (!removed) {
    // The new set is in place. The marker, whose renames are all done, stays and names the
    // copies, so that the next run's repair removes them under the set's lock.
    marker.record_cause(not_removed);
    marker.close();
    if (left_over != nullptr) {
      *left_over = "the new files are in place, but " + not_removed + "; " + marker.path() +
                   " names them, and the program's next run removes them";
    }
    return FileStatus::Ok();
  }
  marker.remove_unsynced();
  return FileStatus::Ok();
}

SetRepair RepairReplacementSet(const SetNames& names) {
  const std::string& base = names.lock.base();
  std::string path = SetMarkerPathFor(base);
  if (!names.lock.held()) {
    return Refused(base, path, "cannot be looked at without the set's lock",
                   error_number::kPathFileAccess);
  }
  ParsedMarker parsed;
  if (std::optional<SetRepair> stop = ReadTrustedMarker(names, path, parsed)) {
    return *stop;
  }
  if (parsed.form == MarkerForm::kTorn) {
    // Its temporary files are of the program's pattern and go with the next build's removal of
    // stale ones; nothing else was touched.
    RemoveMarker(path);
    SetRepair repair;
    repair.outcome = SetRepair::Outcome::kTornMarker;
    return repair;
  }
  return FinishOrPutBack(base, path, parsed);
}

}  // namespace tovmu
