// Installing replacement files as one set and repairing a set that a stopped run left half
// replaced. The marker's layout and the meaning of its states are in replacement_set.h.
#include "files/replacement_set.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <utility>

#include "files/ascii_case.h"
#include "files/directory_sync.h"
#include "files/file_path.h"
#include "files/hidden_names.h"
#include "files/rename_step.h"

namespace tovmu {
namespace {

constexpr std::string_view kHeader = "tovmu replacement set 2\n";
// The markers of earlier versions, which recorded no identities and used fixed kept names.
constexpr std::string_view kEarlierHeader = "tovmu replacement set\n";
constexpr std::string_view kPreparing = "preparing ";
constexpr std::string_view kInstalling = "installing";
constexpr std::string_view kRestoring = "restoring ";
constexpr std::size_t kStateLength = 10;
constexpr std::string_view kEnd = "end";
constexpr std::string_view kCause = "cause";
constexpr std::string_view kMarkerEnding = ".tovmu-set";
constexpr std::string_view kKeptInfix = ".tovmu-old.";
constexpr std::size_t kKeptLetters = 10;
constexpr int kKeptNameTries = 16;
constexpr std::size_t kPartsPerFile = 5;
constexpr std::string_view kOldFilesKept = "; the old files were kept";
constexpr std::string_view kOldFilesLater =
    "; the old files could not all be put back yet, the program's next run will do it";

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

std::optional<Identity> RegularFileAt(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  return Identity{info.st_dev, info.st_ino};
}

// Whether the name holds the very file recorded: a regular file (not a link) of that identity.
bool Holds(const std::string& path, const std::optional<Identity>& identity) {
  return identity.has_value() && RegularFileAt(path) == identity;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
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

std::string IdentityText(const std::optional<Identity>& identity) {
  if (!identity) {
    return {};
  }
  return std::to_string(identity->device) + ":" + std::to_string(identity->inode);
}

std::optional<Identity> ParseIdentity(std::string_view text) {
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    return std::nullopt;
  }
  unsigned long long device = 0;
  unsigned long long inode = 0;
  std::string_view device_text = text.substr(0, colon);
  std::string_view inode_text = text.substr(colon + 1);
  auto [device_end, device_error] =
      std::from_chars(device_text.data(), device_text.data() + device_text.size(), device);
  auto [inode_end, inode_error] =
      std::from_chars(inode_text.data(), inode_text.data() + inode_text.size(), inode);
  if (device_error != std::errc() || inode_error != std::errc() ||
      device_end != device_text.data() + device_text.size() ||
      inode_end != inode_text.data() + inode_text.size() || device_text.empty() ||
      inode_text.empty()) {
    return std::nullopt;
  }
  return Identity{static_cast<dev_t>(device), static_cast<ino_t>(inode)};
}

// The marker's bytes up to and including "end" and its NUL; the cause follows when restoring.
std::string MarkerBytes(std::string_view state, const std::vector<SetFile>& files,
                        const std::string* cause = nullptr) {
  std::string bytes(kHeader);
  bytes += state;
  bytes += '\n';
  for (const SetFile& file : files) {
    for (const std::string& part : {file.target, IdentityText(file.old_file), file.temporary,
                                    IdentityText(file.new_file), file.kept}) {
      bytes += part;
      bytes += '\0';
    }
  }
  bytes += kEnd;
  bytes += '\0';
  if (cause != nullptr) {
    bytes += kCause;
    bytes += '\0';
    bytes += *cause;
    bytes += '\0';
  }
  return bytes;
}

// A fresh kept name for the target: unpredictable, so that nobody can plant anything at it in
// advance, and never one that exists (the caller creates it exclusively and draws again).
std::string DrawKeptName(const std::string& target) {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[kKeptLetters];
  std::size_t got = 0;
  while (got < sizeof random) {
    ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      break;  // cannot happen for ten bytes on a kernel that has getrandom
    }
  }
  std::string ending(kKeptInfix);
  for (unsigned char byte : random) {
    ending += kLetters[byte % kLetters.size()];
  }
  return HiddenPathBeside(target, LastPartOf(target), ending);
}

// The open marker of one installation, created by it.
class Marker {
 public:
  explicit Marker(std::string path) : path_(std::move(path)) {}
  ~Marker() { close(); }
  Marker(const Marker&) = delete;
  Marker& operator=(const Marker&) = delete;

  const std::string& path() const { return path_; }

  // Creates the marker, which must not exist (the repair has run under the set lock, so
  // anything there was put there by someone else), in the state installing, synced with its
  // directory entry.
  FileStatus create(const std::vector<SetFile>& files) {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      return WriterFailure("create the marker", path_);
    }
    // The mode against the umask: the directory's owner must be able to read what root wrote.
    ::fchmod(fd_, 0644);
    FileStatus written = rewrite(files);
    if (!written.ok()) {
      remove();
      return written;
    }
    SyncDirectoryOf(path_);
    return FileStatus::Ok();
  }

  // The whole marker written again (a kept name was drawn anew).
  FileStatus rewrite(const std::vector<SetFile>& files) {
    std::string bytes = MarkerBytes(kInstalling, files);
    if (bytes.size() > kMarkerLimit) {
      errno = ENAMETOOLONG;
      return WriterFailure("write the marker", path_);
    }
    end_ = static_cast<off_t>(bytes.size());
    if (!WriteAll(fd_, bytes, 0) || ::ftruncate(fd_, end_) != 0 || ::fsync(fd_) != 0) {
      return WriterFailure("write the marker", path_);
    }
    return FileStatus::Ok();
  }

  FileStatus set_state(std::string_view state) {
    if (!WriteAll(fd_, state, static_cast<off_t>(kHeader.size())) || ::fdatasync(fd_) != 0) {
      return WriterFailure("write the marker", path_);
    }
    return FileStatus::Ok();
  }

  // Restoring, with the cause after the list, so the next run can tell the operator.
  void set_restoring(const std::string& cause) {
    std::string bytes(kCause);
    bytes += '\0';
    bytes += cause.substr(0, kMarkerLimit / 4);
    bytes += '\0';
    // Should this fail, the marker still lists the files, and the state below is what counts.
    if (WriteAll(fd_, bytes, end_)) {
      (void)!::ftruncate(fd_, end_ + static_cast<off_t>(bytes.size()));
    }
    set_state(kRestoring);
  }

  // Removes the marker, syncing its directory: what the marker's removal stands after (the old
  // files put back) is on disk already.
  void remove() {
    remove_unsynced();
    SyncDirectoryOf(path_);
  }

  // Removes the marker and leaves its directory to be synced by whatever comes next: once the
  // new set is on disk and its kept copies gone, a marker that a power cut brings back only
  // makes the next run remove it again (FinishRenames).
  void remove_unsynced() {
    close();
    RemoveThroughStep(path_);
  }

  // Leaves the marker on disk for the next run.
  void close() {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }

 private:
  std::string path_;
  int fd_ = -1;
  off_t end_ = 0;
};

// A marker's content written again by a repair: a new file renamed over the old one, so that a
// marker left by another trusted user (root) can be carried on by this one.
void RewriteMarkerForRepair(const std::string& path, const std::string& bytes) {
  std::string temporary = path + ".XXXXXX";
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    return;  // the marker keeps its state; the next run decides again from it
  }
  ::fchmod(fd, 0644);
  bool written = WriteAll(fd, bytes, 0) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || RenameThroughStep(temporary, path) != 0) {
    ::unlink(temporary.c_str());
    return;
  }
  SyncDirectoryOf(path);
}

// Whether each file could be put back: its old file is at the target or at its kept name, or
// it had none. `why` names the first kept copy that fails.
bool CanPutBack(const std::vector<SetFile>& files, std::string& why) {
  for (const SetFile& file : files) {
    if (file.old_file && !Holds(file.target, file.old_file) && !Holds(file.kept, file.old_file)) {
      why = file.kept;
      return false;
    }
  }
  return true;
}

// Whether each file could be installed: its new file is at the temporary name or already at
// the target.
bool CanComplete(const std::vector<SetFile>& files) {
  return std::all_of(files.begin(), files.end(), [](const SetFile& file) {
    return Holds(file.temporary, file.new_file) || Holds(file.target, file.new_file);
  });
}

// The kept copies that still are the old files they were made of.
void RemoveKeptCopies(const std::vector<SetFile>& files) {
  for (const SetFile& file : files) {
    if (Holds(file.kept, file.old_file)) {
      RemoveThroughStep(file.kept);
    }
  }
}

// Puts the old files back: each kept file over its target unless the target still is the old
// file (the kept name, a second link, then just goes); a target that had no old file removed
// when it holds the new one; the temporary files not installed removed. Every name is checked
// before it is touched (CanPutBack has said that all can be). False when a rename failed.
bool PutBackOldFiles(const std::vector<SetFile>& files, std::string& failure) {
  bool all_back = true;
  for (const SetFile& file : files) {
    if (file.old_file) {
      if (Holds(file.target, file.old_file)) {
        if (Holds(file.kept, file.old_file)) {
          RemoveThroughStep(file.kept);
        }
      } else if (Holds(file.kept, file.old_file)) {
        if (RenameThroughStep(file.kept, file.target) != 0) {
          failure = FailureFromErrno("put back the old", file.target).cause;
          all_back = false;
          continue;
        }
      }
    } else if (Holds(file.target, file.new_file)) {
      ::unlink(file.target.c_str());
    }
    if (Holds(file.temporary, file.new_file)) {
      ::unlink(file.temporary.c_str());
    }
  }
  SyncDirectoryOf(files.empty() ? std::string(".") : files.front().target);
  return all_back;
}

// The renames still to do, each checked first; then the kept copies go. False (with the
// cause) when a rename failed.
bool CompleteRenames(const std::vector<SetFile>& files, std::string& failure) {
  for (const SetFile& file : files) {
    if (Holds(file.temporary, file.new_file) &&
        RenameThroughStep(file.temporary, file.target) != 0) {
      failure = WriterFailure("replace", file.target).cause;
      return false;
    }
  }
  SyncDirectoryOf(files.empty() ? std::string(".") : files.front().target);
  RemoveKeptCopies(files);
  return true;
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
  if (PutBackOldFiles(files, put_back_failure)) {
    marker.remove();
    failure.cause += kOldFilesKept;
  } else {
    marker.close();
    failure.cause += kOldFilesLater;
  }
  return failure;
}

bool CanLinkHere(int errno_value) {
  return errno_value != EPERM && errno_value != EOPNOTSUPP && errno_value != ENOTSUP &&
         errno_value != EMLINK && errno_value != ENOSYS && errno_value != EXDEV;
}

// The old file kept aside under a name of its own, created exclusively: a second link, so the
// target stays in place for the door; where the file system (or the kernel's rule on links to
// files of other users) allows none, the old file is moved there without replacing anything.
// A name that exists is never touched: another is drawn, and the marker names it before the
// old file can be moved to it.
FileStatus KeepAside(Marker& marker, std::vector<SetFile>& files, SetFile& file) {
  for (int attempt = 0; attempt < kKeptNameTries; ++attempt) {
    if (attempt > 0) {
      file.kept = DrawKeptName(file.target);
      FileStatus rewritten = marker.rewrite(files);
      if (!rewritten.ok()) {
        return rewritten;
      }
    }
    int made = LinkThroughStep(file.target, file.kept);
    if (made != 0 && errno != EEXIST && !CanLinkHere(errno)) {
      made = RenameWithoutReplacingThroughStep(file.target, file.kept);
    }
    if (made == 0) {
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
  return WriterFailure("keep aside the old", file.target);
}

bool HasOneOfTheEndings(std::string_view name, std::string_view base_last,
                        std::span<const std::string_view> endings) {
  return std::any_of(endings.begin(), endings.end(), [&](std::string_view ending) {
    return name.size() == base_last.size() + ending.size() &&
           StartsWithIgnoringAsciiCase(name, base_last) &&
           SameIgnoringAsciiCase(name.substr(base_last.size()), ending);
  });
}

// Whether the file is one of the set's own, under the program's patterns: the target one of
// the base's names, in the base's directory, each once; its temporary and kept names of the
// program's patterns for that target, beside it.
bool BelongsToSet(const SetFile& file, const std::string& prefix, const std::string& base_last,
                  std::span<const std::string_view> endings) {
  std::string own = LastPartOf(file.target);
  return DirectoryPrefixOf(file.target) == prefix && HasOneOfTheEndings(own, base_last, endings) &&
         DirectoryPrefixOf(file.temporary) == prefix &&
         IsTemporaryNameOf(LastPartOf(file.temporary), own) &&
         (file.kept.empty() == !file.old_file.has_value()) &&
         (file.kept.empty() ||
          (DirectoryPrefixOf(file.kept) == prefix && IsKeptNameOf(LastPartOf(file.kept), own)));
}

bool NoTargetTwice(const std::vector<SetFile>& files) {
  for (std::size_t i = 0; i < files.size(); ++i) {
    for (std::size_t j = i + 1; j < files.size(); ++j) {
      if (SameIgnoringAsciiCase(files[i].target, files[j].target)) {
        return false;
      }
    }
  }
  return true;
}

enum class MarkerForm { kWhole, kTorn, kForeign };

struct ParsedMarker {
  MarkerForm form = MarkerForm::kForeign;
  std::string_view state;
  std::vector<SetFile> files;
  std::string cause;
};

// A marker cut short by a stop while it was written (the header, the state or the list
// incomplete) is torn: nothing was kept aside or renamed before it was complete and synced.
ParsedMarker Parse(const std::string& bytes) {
  ParsedMarker parsed;
  if (bytes.size() < kHeader.size()) {
    parsed.form = kHeader.starts_with(bytes) ? MarkerForm::kTorn : MarkerForm::kForeign;
    return parsed;
  }
  if (!bytes.starts_with(kHeader)) {
    return parsed;
  }
  std::size_t state_at = kHeader.size();
  if (bytes.size() < state_at + kStateLength + 1) {
    parsed.form = MarkerForm::kTorn;
    return parsed;
  }
  std::string_view state(bytes.data() + state_at, kStateLength);
  if ((state != kPreparing && state != kInstalling && state != kRestoring) ||
      bytes[state_at + kStateLength] != '\n') {
    return parsed;
  }
  // The state names the constant, not the bytes, which the marker's reader does not keep.
  parsed.state = state == kPreparing ? kPreparing : state == kInstalling ? kInstalling : kRestoring;
  std::vector<std::string> parts;
  std::size_t at = state_at + kStateLength + 1;
  bool ended = false;
  while (at < bytes.size()) {
    std::size_t nul = bytes.find('\0', at);
    if (nul == std::string::npos) {
      break;
    }
    parts.push_back(bytes.substr(at, nul - at));
    at = nul + 1;
    if (parts.size() % kPartsPerFile == 1 && parts.back() == kEnd) {
      parts.pop_back();
      ended = true;
      break;
    }
  }
  if (!ended) {
    parsed.form = MarkerForm::kTorn;
    return parsed;
  }
  for (std::size_t i = 0; i + kPartsPerFile <= parts.size(); i += kPartsPerFile) {
    SetFile file;
    file.target = parts[i];
    std::optional<Identity> new_file = ParseIdentity(parts[i + 3]);
    if (!new_file || (!parts[i + 1].empty() && !ParseIdentity(parts[i + 1]))) {
      return parsed;
    }
    file.old_file = ParseIdentity(parts[i + 1]);
    file.temporary = parts[i + 2];
    file.new_file = *new_file;
    file.kept = parts[i + 4];
    parsed.files.push_back(std::move(file));
  }
  std::size_t cause = bytes.find(std::string(kCause) + '\0', at);
  if (cause != std::string::npos) {
    std::size_t from = cause + kCause.size() + 1;
    std::size_t nul = bytes.find('\0', from);
    parsed.cause = bytes.substr(from, nul == std::string::npos ? nul : nul - from);
  }
  parsed.form = MarkerForm::kWhole;
  return parsed;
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
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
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
  bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  bool trusted =
      regular &&
      (info.st_uid == 0 || info.st_uid == ::geteuid() ||
       (::stat(DirectoryOf(path).c_str(), &directory) == 0 && info.st_uid == directory.st_uid));
  if (!trusted) {
    ::close(fd);
    return Refused(base, path,
                   regular ? "belongs to another user and is not a marker of this program's own"
                           : "is not a marker of this program's own",
                   error_number::kPermissionDenied);
  }
  if (static_cast<std::size_t>(info.st_size) > kMarkerLimit) {
    ::close(fd);
    return Refused(base, path,
                   "holds " + std::to_string(info.st_size) +
                       " bytes, more than a marker of "
                       "this program ever does, and was not read");
  }
  bytes.resize(kMarkerLimit + 1);
  std::size_t got = 0;
  while (got < bytes.size()) {
    ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      SetRepair failed;
      failed.status = FailureFromErrno("read the marker", path);
      ::close(fd);
      return failed;
    }
    if (n == 0) {
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (got > kMarkerLimit) {
    return Refused(base, path, "grew past the size of any marker of this program");
  }
  bytes.resize(got);
  return std::nullopt;
}

std::string Describe(const std::vector<SetFile>& files, std::string_view state,
                     const std::string& cause) {
  return MarkerBytes(state, files, state == kRestoring ? &cause : nullptr);
}

void RemoveMarker(const std::string& path) {
  RemoveThroughStep(path);
  SyncDirectoryOf(path);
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
    if (bytes.starts_with(kEarlierHeader)) {
      return Refused(base, path,
                     "was left by an earlier version of tovmu, whose markers name no file "
                     "identities and are not acted on; once the files are checked, remove it "
                     "and rebuild them");
    }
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

// A run stopped between its renames, its new files all there: the renames are finished. When
// one fails now, the old files are to go back instead, and the marker says so first should
// that stop too; nothing comes back then, and the cause is the repair's. A run stopped after
// its last rename (or whose marker's removal a power cut took back) left only its kept copies
// and its marker, which go.
std::optional<SetRepair> FinishRenames(const std::string& path, ParsedMarker& parsed,
                                       SetRepair& repair) {
  auto installed = [](const SetFile& file) { return Holds(file.target, file.new_file); };
  repair.half_replaced = std::any_of(parsed.files.begin(), parsed.files.end(), installed);
  bool all_installed = std::all_of(parsed.files.begin(), parsed.files.end(), installed);
  std::string failure;
  if (CompleteRenames(parsed.files, failure)) {
    RemoveMarker(path);
    repair.outcome =
        all_installed ? SetRepair::Outcome::kLeftOversRemoved : SetRepair::Outcome::kCompleted;
    return repair;
  }
  repair.cause = failure;
  RewriteMarkerForRepair(path, Describe(parsed.files, kRestoring, failure));
  parsed.state = kRestoring;
  return std::nullopt;
}

// Every old file is where the marker says it was kept, or still at its target: each goes back.
SetRepair PutBack(const std::string& path, const ParsedMarker& parsed, SetRepair& repair) {
  std::string put_back_failure;
  if (!PutBackOldFiles(parsed.files, put_back_failure)) {
    repair.status =
        FileStatus::Failure(error_number::kPathFileAccess,
                            put_back_failure + "; the marker " + path + " stays for the next try");
    return repair;
  }
  RemoveMarker(path);
  repair.outcome =
      parsed.state == kPreparing ? SetRepair::Outcome::kNotStarted : SetRepair::Outcome::kRestored;
  return repair;
}

// An old file's kept copy (`unsafe_kept`) is not the file that was kept: it cannot be put back,
// so the new set, complete on disk since before the marker was written, takes the place of the
// old one; where it is not complete either, the files are left as they are.
SetRepair CompleteInsteadOfPutBack(const std::string& base, const std::string& path,
                                   const ParsedMarker& parsed, bool can_complete,
                                   const std::string& unsafe_kept, SetRepair& repair) {
  std::string failure;
  if (can_complete && CompleteRenames(parsed.files, failure)) {
    RemoveMarker(path);
    repair.outcome = SetRepair::Outcome::kCompletedInsteadOfPutBack;
    repair.file = unsafe_kept;
    return repair;
  }
  repair.status = FileStatus::Failure(
      error_number::kPathFileAccess,
      "cannot repair the files of " + base + ": " + unsafe_kept +
          " is no longer the copy of the old file that was kept there, and the new files are "
          "not all there either" +
          (failure.empty() ? std::string() : " (" + failure + ")") +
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
    } else if (std::optional<SetRepair> finished = FinishRenames(path, parsed, repair)) {
      return *finished;
    }
  }
  if (can_put_back) {
    return PutBack(path, parsed, repair);
  }
  return CompleteInsteadOfPutBack(base, path, parsed, can_complete, unsafe_kept, repair);
}

}  // namespace

std::string SetMarkerPathFor(std::string_view base) {
  std::string native = NativeName(base);
  return HiddenPathBeside(ResolvePathToCreate(native), LastPartOf(native), kMarkerEnding);
}

bool HasSetMarker(std::string_view base) {
  return Exists(SetMarkerPathFor(base));
}

std::vector<std::string> SetMarkersIn(const std::string& prefix) {
  std::vector<std::string> bases;
  DIR* dir = ::opendir(prefix.empty() ? "." : prefix.c_str());
  if (dir == nullptr) {
    return bases;
  }
  while (const dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name.size() > kMarkerEnding.size() + 1 && name.front() == '.' &&
        name.ends_with(kMarkerEnding)) {
      bases.push_back(prefix + std::string(name.substr(1, name.size() - kMarkerEnding.size() - 1)));
    }
  }
  ::closedir(dir);
  return bases;
}

bool IsKeptNameOf(std::string_view name, std::string_view target_name) {
  return IsHiddenNameOf(name, target_name, kKeptInfix, kKeptLetters);
}

FileStatus InstallAsSet(std::span<ReplacementFile* const> files, const SetNames& names) {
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
  for (SetFile& file : set) {
    if (file.old_file) {
      FileStatus kept = KeepAside(marker, set, file);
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
  RemoveKeptCopies(set);
  SyncDirectoryOf(marker.path());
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
