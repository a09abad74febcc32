// The moves of a set's files. Every name is checked against the marker's record before it is
// touched.
#include "files/set_moves.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "files/directory_sync.h"
#include "files/file_path.h"
#include "files/rename_step.h"

namespace tovmu::set_parts {
namespace {

// The name already in the file's entry is the first of these tries, so at most 15 are drawn anew.
constexpr int kKeptNameTries = 16;

// False for errors that refuse a link whatever its name, such as EPERM or EMLINK: KeepAside then
// tries a move. ENOSPC, say, gives true and ends there as a failure.
bool CanLinkHere(int errno_value) {
  return errno_value != EPERM && errno_value != EOPNOTSUPP && errno_value != ENOTSUP &&
         errno_value != EMLINK && errno_value != ENOSYS && errno_value != EXDEV;
}

// The kept copy removed, or its failure added to `failure`.
bool RemoveKeptCopy(const SetFile& file, std::string& failure) {
  if (RemoveThroughStep(file.kept) == 0) {
    return true;
  }
  std::string why = FailureFromErrno("remove", file.kept).cause;
  // Causes pile up as "first; second": the caller's string is added to, never cleared.
  failure += failure.empty() ? why : "; " + why;
  return false;
}

// Whether the file had an old file that neither its target nor its kept name holds any more.
bool OldFileIsGone(const SetFile& file) {
  return file.old_file && !Holds(file.target, file.old_file) && !Holds(file.kept, file.old_file);
}

// Why such an old file cannot be put back.
std::string OldFileGone(const SetFile& file) {
  return "cannot put back the old " + file.target + ": neither it nor " + file.kept +
         " holds the old file any more";
}

}  // namespace

bool CanPutBack(const std::vector<SetFile>& files, std::string& why) {
  for (const SetFile& file : files) {
    if (OldFileIsGone(file)) {
      why = file.kept;
      return false;
    }
  }
  return true;
}

bool CanComplete(const std::vector<SetFile>& files) {
  return std::all_of(files.begin(), files.end(), [](const SetFile& file) {
    return Holds(file.temporary, file.new_file) || Holds(file.target, file.new_file);
  });
}

bool RemoveKeptCopies(const std::vector<SetFile>& files, std::string& failure) {
  bool all_gone = true;
  for (const SetFile& file : files) {
    // A kept name that no longer holds the old file is passed over without counting as a failure,
    // and after a failed removal the loop still tries the rest.
    if (Holds(file.kept, file.old_file) && !RemoveKeptCopy(file, failure)) {
      all_gone = false;
    }
  }
  return all_gone;
}

bool PutBackOldFiles(const std::vector<SetFile>& files, std::string& failure,
                     std::string& left_over) {
  auto gone = std::find_if(files.begin(), files.end(), OldFileIsGone);
  if (gone != files.end()) {
    failure = OldFileGone(*gone);
    return false;
  }
  bool all_back = true;
  for (const SetFile& file : files) {
    if (file.old_file) {
      if (Holds(file.target, file.old_file)) {
        // Both names are then links to one file, and rename(2) between two such links does nothing
        // and leaves both, so the kept name is removed instead. A failure here does not change the
        // result.
        if (Holds(file.kept, file.old_file)) {
          RemoveKeptCopy(file, left_over);
        }
      } else if (Holds(file.kept, file.old_file)) {
        if (RenameThroughStep(file.kept, file.target) != 0) {
          // A later failure overwrites this one. The `continue` leaves this file's temporary copy
          // in place, while the remaining files still get their turn.
          failure = FailureFromErrno("put back the old", file.target).cause;
          all_back = false;
          continue;
        }
      } else {
        // Gone since the look before the first move (another writer): never told as restored.
        failure = OldFileGone(file);
        all_back = false;
        continue;
      }
    } else if (Holds(file.target, file.new_file)) {
      ::unlink(file.target.c_str());
    }
    if (Holds(file.temporary, file.new_file)) {
      ::unlink(file.temporary.c_str());
    }
  }
  // Relies on the set's files sharing one directory: only that of the first target is synced.
  SyncDirectoryOf(files.empty() ? std::string(".") : files.front().target);
  return all_back;
}

bool CompleteRenames(const std::vector<SetFile>& files, std::string& failure) {
  for (const SetFile& file : files) {
    // A file whose temporary name no longer holds the new one is skipped, so a run after a stop
    // goes on with the renames left.
    if (Holds(file.temporary, file.new_file) &&
        RenameThroughStep(file.temporary, file.target) != 0) {
      failure = WriterFailure("replace", file.target).cause;
      return false;
    }
  }
  SyncDirectoryOf(files.empty() ? std::string(".") : files.front().target);
  return true;
}

FileStatus KeepAside(const RecordNames& record, std::vector<SetFile>& files, SetFile& file) {
  for (int attempt = 0; attempt < kKeptNameTries; ++attempt) {
    if (attempt > 0) {
      // `file` must be an element of `files`: `record` is handed the list, and only so sees the
      // new name.
      file.kept = DrawKeptName(file.target);
      FileStatus rewritten = record(files);
      if (!rewritten.ok()) {
        return rewritten;
      }
    }
    int made = LinkThroughStep(file.target, file.kept);
    if (made != 0 && errno != EEXIST && !CanLinkHere(errno)) {
      made = RenameWithoutReplacingThroughStep(file.target, file.kept);
    }
    if (made == 0) {
      // The link or move takes whatever the target is at that moment, so the comparison with the
      // recorded old file has to come afterwards.
      if (!Holds(file.kept, file.old_file)) {
        // The target was replaced by someone between the look and the link.
        errno = ESTALE;
        return WriterFailure("keep aside the old", file.target);
      }
      return FileStatus::Ok();
    }
    if (errno != EEXIST) {
      return WriterFailure("keep aside the old", file.target);
    }
  }
  // Reached only when every try met a taken name, with errno still EEXIST from the last.
  return WriterFailure("keep aside the old", file.target);
}

FileStatus KeepOldFilesAside(const RecordNames& record, std::vector<SetFile>& files) {
  for (SetFile& file : files) {
    if (Holds(file.temporary, file.new_file) && Holds(file.target, file.old_file) &&
        !Holds(file.kept, file.old_file)) {
      FileStatus kept = KeepAside(record, files, file);
      if (!kept.ok()) {
        // Files kept aside earlier in the loop stay so.
        return kept;
      }
    }
  }
  return FileStatus::Ok();
}

}  // namespace tovmu::set_parts
