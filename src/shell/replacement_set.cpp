// Installing replacement files as one set and repairing a set that a stopped run left half
// replaced. The marker's layout and the meaning of its states are in replacement_set.h.
#include "shell/replacement_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "shell/file_path.h"

namespace tovmu {
namespace {

constexpr std::string_view kHeader = "tovmu replacement set\n";
constexpr std::string_view kPreparing = "preparing ";
constexpr std::string_view kInstalling = "installing";
constexpr std::string_view kRestoring = "restoring ";
constexpr std::string_view kEnd = "end";
constexpr std::string_view kCause = "cause";
constexpr std::string_view kMarkerEnding = ".tovmu-set";
constexpr std::string_view kKeptEnding = ".tovmu-old";
constexpr std::string_view kOldFilesKept = "; the old files were kept";
constexpr std::string_view kOldFilesLater =
    "; the old files could not all be put back yet, the program's next run will do it";

struct SetFile {
  std::string target;
  std::string temporary;
  std::string kept;  // empty: there was no old file
};

std::string PrefixOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// "." + the last part + ending, beside the path.
std::string HiddenBeside(const std::string& path, std::string_view ending) {
  return PrefixOf(path) + "." + LastPartOf(path) + std::string(ending);
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) {
    return false;
  }
  for (std::size_t i = 0; i < start.size(); ++i) {
    if (AsciiLower(text[i]) != AsciiLower(start[i])) {
      return false;
    }
  }
  return true;
}

void SyncDirectoryOf(const std::string& path) {
  int fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

FileStatus Failure(const char* operation, const std::string& path) {
  FileStatus failure = FailureFromErrno(operation, path);
  if (failure.error == error_number::kFileNotFound) {
    failure.error = error_number::kPathNotFound;  // 53 would be passed over as no failure
  }
  return failure;
}

bool WriteAll(int fd, std::string_view bytes, off_t at) {
  while (!bytes.empty()) {
    ssize_t wrote = ::pwrite(fd, bytes.data(), bytes.size(), at);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      if (wrote == 0) {
        errno = EIO;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
    at += wrote;
  }
  return true;
}

// The open marker of one installation or repair.
class Marker {
 public:
  explicit Marker(std::string path) : path_(std::move(path)) {}
  ~Marker() { close(); }
  Marker(const Marker&) = delete;
  Marker& operator=(const Marker&) = delete;

  const std::string& path() const { return path_; }

  // Writes the marker anew in the state preparing, synced with its directory entry.
  FileStatus write(const std::vector<SetFile>& files) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      return Failure("create the marker", path_);
    }
    std::string bytes(kHeader);
    bytes += kPreparing;
    bytes += '\n';
    for (const SetFile& file : files) {
      for (const std::string* part : {&file.target, &file.temporary, &file.kept}) {
        bytes += *part;
        bytes += '\0';
      }
    }
    bytes += kEnd;
    bytes += '\0';
    end_ = static_cast<off_t>(bytes.size());
    if (!WriteAll(fd_, bytes, 0) || ::fsync(fd_) != 0) {
      return Failure("write the marker", path_);
    }
    SyncDirectoryOf(path_);
    return FileStatus::Ok();
  }

  // Opens an existing marker for a repair.
  bool open_existing() {
    fd_ = ::open(path_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    return fd_ >= 0;
  }
  int fd() const { return fd_; }
  void set_end(off_t end) { end_ = end; }

  FileStatus set_state(std::string_view state) {
    if (!WriteAll(fd_, state, static_cast<off_t>(kHeader.size())) || ::fdatasync(fd_) != 0) {
      return Failure("write the marker", path_);
    }
    return FileStatus::Ok();
  }

  // Restoring, with the cause after the list, so the next run can tell the operator.
  void set_restoring(const std::string& cause) {
    std::string bytes(kCause);
    bytes += '\0';
    bytes += cause;
    bytes += '\0';
    // Should this fail, the marker still lists the files, and the state below is what counts.
    if (WriteAll(fd_, bytes, end_) &&
        ::ftruncate(fd_, end_ + static_cast<off_t>(bytes.size())) != 0) {
      errno = 0;
    }
    set_state(kRestoring);
  }

  void remove() {
    close();
    ::unlink(path_.c_str());
    SyncDirectoryOf(path_);
  }

 private:
  void close() {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }

  std::string path_;
  int fd_ = -1;
  off_t end_ = 0;
};

// Puts the old files back: each kept file over its target (where the target was never
// replaced, the two are one file and the rename leaves both, so the kept name is removed),
// a target that had no old file removed once it holds a new one, and the temporary files that
// were not installed removed. False when a kept file could not be put back.
bool PutBackOldFiles(const std::vector<SetFile>& files, std::string& failure) {
  bool all_back = true;
  for (const SetFile& file : files) {
    if (!file.kept.empty() && Exists(file.kept)) {
      if (RenameThroughStep(file.kept, file.target) != 0) {
        failure = FailureFromErrno("put back the old", file.target).cause;
        all_back = false;
        continue;
      }
      ::unlink(file.kept.c_str());
    } else if (file.kept.empty() && !Exists(file.temporary)) {
      ::unlink(file.target.c_str());
    }
    ::unlink(file.temporary.c_str());
  }
  SyncDirectoryOf(files.empty() ? std::string(".") : files.front().target);
  return all_back;
}

void RemoveKeptFiles(const std::vector<SetFile>& files) {
  for (const SetFile& file : files) {
    if (!file.kept.empty()) {
      ::unlink(file.kept.c_str());
    }
  }
}

// After a failed step of an installation: the old files back, the marker gone when that
// worked, and the cause that says which.
FileStatus FailAndPutBack(Marker& marker, const std::vector<SetFile>& files, FileStatus failure) {
  marker.set_restoring(failure.cause);
  std::string put_back_failure;
  if (PutBackOldFiles(files, put_back_failure)) {
    marker.remove();
    failure.cause += kOldFilesKept;
  } else {
    failure.cause += kOldFilesLater;
  }
  return failure;
}

bool CanLinkHere(int errno_value) {
  return errno_value != EPERM && errno_value != EOPNOTSUPP && errno_value != ENOTSUP &&
         errno_value != EMLINK && errno_value != ENOSYS && errno_value != EXDEV;
}

// The old file kept aside under its kept name: a second link, so the target stays in place
// for the door; where the file system (or the kernel's rule on links to files of other users)
// allows none, the old file is moved there instead.
FileStatus KeepAside(const SetFile& file) {
  ::unlink(file.kept.c_str());  // left by an older run whose marker is gone
  if (::linkat(AT_FDCWD, file.target.c_str(), AT_FDCWD, file.kept.c_str(), 0) == 0) {
    return FileStatus::Ok();
  }
  if (CanLinkHere(errno) || ::rename(file.target.c_str(), file.kept.c_str()) != 0) {
    return Failure("keep aside the old", file.target);
  }
  return FileStatus::Ok();
}

struct ParsedMarker {
  std::string_view state;
  std::vector<SetFile> files;
  std::string cause;
  bool complete = false;
  off_t end = 0;
};

ParsedMarker Parse(const std::string& bytes) {
  ParsedMarker parsed;
  std::size_t state_at = kHeader.size();
  if (bytes.compare(0, kHeader.size(), kHeader) != 0 || bytes.size() < state_at + 11) {
    parsed.state = kPreparing;  // torn before its list: nothing was renamed
    return parsed;
  }
  std::string_view state(bytes.data() + state_at, 10);
  parsed.state = state == kInstalling ? kInstalling : state == kRestoring ? kRestoring : kPreparing;
  std::vector<std::string> parts;
  std::size_t at = state_at + 11;
  while (at < bytes.size()) {
    std::size_t nul = bytes.find('\0', at);
    if (nul == std::string::npos) {
      break;
    }
    parts.push_back(bytes.substr(at, nul - at));
    at = nul + 1;
    if (parts.size() % 3 == 1 && parts.back() == kEnd) {
      parts.pop_back();
      parsed.complete = true;
      parsed.end = static_cast<off_t>(at);
      break;
    }
  }
  for (std::size_t i = 0; i + 2 < parts.size(); i += 3) {
    parsed.files.push_back({parts[i], parts[i + 1], parts[i + 2]});
  }
  if (parsed.complete) {
    std::size_t cause = bytes.find(std::string(kCause) + '\0', static_cast<std::size_t>(at));
    if (cause != std::string::npos) {
      std::size_t from = cause + kCause.size() + 1;
      std::size_t nul = bytes.find('\0', from);
      parsed.cause = bytes.substr(from, nul == std::string::npos ? nul : nul - from);
    }
  } else {
    parsed.state = kPreparing;  // a list torn while it was written: nothing was renamed
  }
  return parsed;
}

// A file of the set stands in the base's directory under the base's name and a ".", with its
// temporary and kept files under their own patterns; anything else in a marker was not written
// by this program and is not acted on.
bool BelongsToSet(const SetFile& file, const std::string& base) {
  std::string prefix = PrefixOf(base);
  std::string own = LastPartOf(file.target);
  return PrefixOf(file.target) == prefix && StartsWithIgnoringCase(own, LastPartOf(base) + ".") &&
         PrefixOf(file.temporary) == prefix && IsTemporaryNameOf(LastPartOf(file.temporary), own) &&
         (file.kept.empty() || file.kept == HiddenBeside(file.target, kKeptEnding));
}

}  // namespace

FileStatus InstallAsSet(std::span<ReplacementFile* const> files, std::string_view base) {
  std::string native = NativeName(base);
  std::vector<SetFile> set;
  for (ReplacementFile* file : files) {
    FileStatus finished = file->finish();
    if (!finished.ok()) {
      return finished;
    }
    const std::string& target = file->target();
    set.push_back({target, file->temporary(),
                   Exists(target) ? HiddenBeside(target, kKeptEnding) : std::string()});
  }
  std::string directory_of_files = set.empty() ? native : set.front().target;
  Marker marker(PrefixOf(directory_of_files) + "." + LastPartOf(native) +
                std::string(kMarkerEnding));
  FileStatus written = marker.write(set);
  if (!written.ok()) {
    marker.remove();
    written.cause += kOldFilesKept;
    return written;
  }
  for (const SetFile& file : set) {
    if (!file.kept.empty()) {
      FileStatus kept = KeepAside(file);
      if (!kept.ok()) {
        return FailAndPutBack(marker, set, kept);
      }
    }
  }
  SyncDirectoryOf(marker.path());
  FileStatus installing = marker.set_state(kInstalling);
  if (!installing.ok()) {
    return FailAndPutBack(marker, set, installing);
  }
  for (std::size_t i = 0; i < set.size(); ++i) {
    if (RenameThroughStep(set[i].temporary, set[i].target) != 0) {
      return FailAndPutBack(marker, set, Failure("replace", set[i].target));
    }
    files[i]->forget_temporary();
  }
  SyncDirectoryOf(marker.path());
  RemoveKeptFiles(set);
  marker.remove();
  return FileStatus::Ok();
}

SetRepair RepairReplacementSet(std::string_view base) {
  SetRepair repair;
  std::string native = NativeName(base);
  std::string directory = PrefixOf(ResolvePathToCreate(native));
  Marker marker(directory + "." + LastPartOf(native) + std::string(kMarkerEnding));
  if (!Exists(marker.path())) {
    return repair;
  }
  struct stat info {};
  struct stat holder {};
  bool trusted =
      ::lstat(marker.path().c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      (info.st_uid == ::geteuid() ||
       (::stat(DirectoryOf(marker.path()).c_str(), &holder) == 0 && info.st_uid == holder.st_uid));
  if (!trusted || !marker.open_existing()) {
    repair.status =
        FileStatus::Failure(error_number::kPermissionDenied,
                            "cannot repair the files of " + native + ": " + marker.path() +
                                " is not a marker of this program's own; it was left alone");
    return repair;
  }
  std::string bytes;
  char piece[4096];
  for (ssize_t got; (got = ::read(marker.fd(), piece, sizeof piece)) != 0;) {
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      repair.status = Failure("read the marker", marker.path());
      return repair;
    }
    bytes.append(piece, static_cast<std::size_t>(got));
  }
  ParsedMarker parsed = Parse(bytes);
  std::string set_base = directory + LastPartOf(native);
  for (const SetFile& file : parsed.files) {
    if (!BelongsToSet(file, set_base)) {
      repair.status = FileStatus::Failure(error_number::kBadFileContent,
                                          "cannot repair the files of " + native + ": " +
                                              marker.path() + " names " + file.target +
                                              ", which is not one of them; it was left alone");
      return repair;
    }
  }
  marker.set_end(parsed.end);

  if (parsed.state == kInstalling) {
    for (const SetFile& file : parsed.files) {
      if (Exists(file.temporary) && RenameThroughStep(file.temporary, file.target) != 0) {
        parsed.cause = Failure("replace", file.target).cause;
        marker.set_restoring(parsed.cause);
        parsed.state = kRestoring;
        break;
      }
    }
    if (parsed.state == kInstalling) {
      SyncDirectoryOf(marker.path());
      RemoveKeptFiles(parsed.files);
      marker.remove();
      repair.outcome = SetRepair::Outcome::kCompleted;
      return repair;
    }
  }

  std::string failure;
  if (!PutBackOldFiles(parsed.files, failure)) {
    repair.status = FileStatus::Failure(error_number::kPathFileAccess, failure);
    return repair;
  }
  marker.remove();
  repair.outcome = SetRepair::Outcome::kRestored;
  repair.cause = parsed.cause;
  return repair;
}

}  // namespace tovmu
