// Writing a file whole or not at all: a temporary file beside the target, flushed to disk and
// renamed over it. Reading text files is text_input_file.cpp's business.
#include "files/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "files/directory_stream.h"
#include "files/directory_sync.h"
#include "files/file_path.h"
#include "files/file_time.h"
#include "files/hidden_names.h"
#include "files/rename_step.h"
#include "files/temporary_path.h"
#include "files/trusted_open.h"
#include "files/user_access.h"

namespace tovmu {
namespace {

constexpr std::size_t kPieceSize = 64 * 1024;
constexpr mode_t kNewFileMode = 0644;
// "." + the target's name + ".tovmu-new." + mkostemp's six letters or digits.
constexpr std::string_view kTemporaryInfix = ".tovmu-new.";
constexpr std::string_view kTemporaryLetters = "XXXXXX";
// The widest mode a file of the program's own making gets when its old file's owner is not
// kept: nobody but the new owner may write it.
constexpr mode_t kWidestGivenMode = 0644;

// Temporary files of `target` left by runs that were killed before they could remove them.
// Only regular files of the exact pattern go, and only those the running user could have made
// there: its own, or one it handed to `given_to` (the owner the new file takes, to whom a run
// as root gives its temporary file as soon as it is made). A file of that name of anyone else,
// a neighbour in a shared directory, stays. A failure to remove one is no failure of the new
// replacement, which then simply finds it again next time.
void RemoveStaleTemporaries(const std::string& target, uid_t given_to) {
  std::string prefix = DirectoryPrefixOf(target);
  std::string own_name = LastPartOf(target);
  DirectoryStream dir(DirectoryOf(target).c_str());
  const uid_t self = ::geteuid();
  while (const dirent* entry = dir.next()) {
    if (!IsTemporaryNameOf(entry->d_name, own_name)) {
      continue;
    }
    std::string path = prefix + entry->d_name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        (info.st_uid == self || info.st_uid == given_to)) {
      ::unlink(path.c_str());
    }
  }
}

// The umask as the system shows it in /proc/self/status (Linux 4.7 on), when it does.
std::optional<mode_t> ShownUmask() {
  std::FILE* status = std::fopen("/proc/self/status", "re");
  if (status == nullptr) {
    return std::nullopt;
  }
  std::optional<mode_t> mask;
  char line[256];
  unsigned value = 0;
  while (!mask && std::fgets(line, sizeof line, status) != nullptr) {
    if (std::sscanf(line, "Umask: %o", &value) == 1) {
      mask = static_cast<mode_t>(value);
    }
  }
  std::fclose(status);
  return mask;
}

// The process's umask. Read where the system shows it, without setting it: the only other way,
// setting it and putting it back, leaves it 0 for a moment, and a rebuild on several threads
// (doorfiles/parallel_rebuild.h) could create a file in that moment or take the 0 for the mask
// to put back. Where it is not shown, the two calls are made under a lock, so two replacements
// at least never undo each other's.
mode_t CurrentUmask() {
  if (std::optional<mode_t> shown = ShownUmask()) {
    return *shown;
  }
  static std::mutex setting;
  std::lock_guard lock(setting);
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Where a replacement goes, and what the new file takes over from the one it replaces.
struct ReplacementTarget {
  std::string path;  // also what messages name, as far as it was found when a step failed
  mode_t mode = 0;
  bool replaces_a_file = false;
  struct stat old_file {};  // when replaces_a_file
  bool keeps_owner = true;  // when replaces_a_file: the new file is to be the old one's owner's
  std::string note;         // why it is not, for the operator
  TrustedPlace place;       // the directory judged (trusted_open.h)
};

// What stands at the target: a file gives the new one its mode (and its owner and group, see
// TakeOverOwner); a directory refuses; under kReplaceLink a link is replaced itself, as if
// nothing stood there, its target's mode and owner none of the new file's business. Where
// nothing stands, the new file goes into the directory found as an existing path under the name
// as given.
FileStatus LookAtWhatIsReplaced(ReplacementTarget& target) {
  target.mode = kNewFileMode & ~CurrentUmask();
  if (::lstat(target.path.c_str(), &target.old_file) != 0) {
    target.path = ResolvePathToCreate(target.path);
    return FileStatus::Ok();
  }
  if (S_ISDIR(target.old_file.st_mode)) {
    errno = EISDIR;
    return WriterFailure("create", target.path);
  }
  target.replaces_a_file = !S_ISLNK(target.old_file.st_mode);
  if (target.replaces_a_file) {
    target.mode = target.old_file.st_mode & 07777;
  }
  return FileStatus::Ok();
}

// The first step of a replacement: the file the name means, its links followed or not as the
// rule says, and what the new file takes over there.
FileStatus ChooseTarget(std::string_view name, LinkRule links, ReplacementTarget& target) {
  target.path = NativeName(name);
  if (target.path.empty() || target.path.back() == '/') {
    return FileStatus::Failure(error_number::kBadFileName,
                               "cannot create \"" + std::string(name) + "\": not a file name");
  }
  // Every part of the name is judged, and the place is one where whoever the run acts for
  // could have written (trusted_open.h).
  FileStatus trusted = FindTrustedPlaceToWrite(
      target.path, links == LinkRule::kFollowTrusted ? LastLink::kFollow : LastLink::kKeep,
      target.path, &target.place);
  if (!trusted.ok()) {
    return trusted;
  }
  return LookAtWhatIsReplaced(target);
}

std::string ModeText(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Whose the new file is (ReplacementFile::create): a file of the program's own making keeps
// its old file's owner only when that owner owns the directory or the file it is made from;
// anyone else may only have been first to create the name. The operator's own files, reached
// under the trusted-link rules, keep their owner.
void ChooseOwner(ReplacementTarget& target, LinkRule links, std::optional<uid_t> source_owner) {
  const uid_t owner = target.old_file.st_uid;
  if (!target.replaces_a_file || links != LinkRule::kReplaceLink || owner == ::geteuid() ||
      (source_owner.has_value() && *source_owner == owner)) {
    return;
  }
  struct stat directory {};
  if (::stat(DirectoryOf(target.path).c_str(), &directory) == 0 && directory.st_uid == owner) {
    return;
  }
  target.keeps_owner = false;
  target.mode &= kWidestGivenMode;
  target.note = target.path + " belonged to " + IdentityOfUser(owner).name +
                ", who owns neither its directory nor the file it is made from, so the new " +
                LastPartOf(target.path) + " is " + IdentityOfUser(::geteuid()).name + "'s, mode " +
                ModeText(target.mode);
}

// The second step: the temporary file beside the target, created exclusively under a name of
// the temporary pattern.
FileStatus OpenTemporaryBeside(const std::string& target, OwnedDescriptor& fd,
                               TemporaryPath& temporary) {
  std::string pattern = HiddenPathBeside(
      target, LastPartOf(target), std::string(kTemporaryInfix) + std::string(kTemporaryLetters));
  fd.reset(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!fd.is_open()) {
    return WriterFailure("create a temporary file beside", target);
  }
  temporary = TemporaryPath(std::move(pattern));
  return FileStatus::Ok();
}

// The owner first: a change of owner clears the set-id bits, which the mode then restores.
// Only root may give a file away, and a user only to a group of their own; where the process
// may not, the new file stays its own, as any file it creates.
void TakeOverOwner(int fd, const ReplacementTarget& target) {
  const struct stat& old = target.old_file;
  if (target.replaces_a_file && target.keeps_owner &&
      (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    // Whether either change was allowed changes nothing further (the comment above).
    [[maybe_unused]] bool given = ::fchown(fd, old.st_uid, old.st_gid) == 0 ||
                                  ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
  }
}

}  // namespace

FileStatus ReplacementFile::create(std::string_view name, LinkRule links,
                                   std::optional<uid_t> source_owner) {
  discard();
  failure_ = FileStatus::Ok();
  finished_ = false;
  written_ = 0;
  written_out_ = 0;
  identity_ = FileIdentity{};
  buffer_.clear();
  note_.clear();
  ReplacementTarget target;
  FileStatus chosen = ChooseTarget(name, links, target);
  target_ = target.path;
  if (!chosen.ok()) {
    return chosen;
  }
  ChooseOwner(target, links, source_owner);
  // Only root can have handed a temporary file to the target's owner.
  const bool gives_away = ::geteuid() == 0 && target.replaces_a_file && target.keeps_owner;
  RemoveStaleTemporaries(target_, gives_away ? target.old_file.st_uid : ::geteuid());
  FileStatus opened = OpenTemporaryBeside(target_, fd_, temporary_);
  if (!opened.ok()) {
    return opened;
  }
  if (!target.place.holds(temporary_.path(), fd_.get())) {
    return fail(FileStatus::Failure(error_number::kPermissionDenied,
                                    "cannot write " + target_ +
                                        ": a directory in its name was replaced while the file "
                                        "was being made, so nothing was written"));
  }
  TakeOverOwner(fd_.get(), target);
  if (::fchmod(fd_.get(), target.mode) != 0) {
    return fail(WriterFailure("set the permissions of", temporary_.path()));
  }
  note_ = std::move(target.note);
  buffer_.reserve(kPieceSize);
  return FileStatus::Ok();
}

FileStatus ReplacementFile::fail(FileStatus failure) {
  failure_ = std::move(failure);
  discard();
  return failure_;
}

FileStatus ReplacementFile::write_through(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = ::write(fd_.get(), bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      if (wrote == 0) {
        errno = EIO;
      }
      return fail(WriterFailure("write", target_));
    }
    done += static_cast<std::size_t>(wrote);
  }
  written_ += static_cast<off_t>(bytes.size());
  if (written_ - written_out_ >= kWriteOutStep) {
    write_out_from(written_out_);
  }
  return FileStatus::Ok();
}

// Only a hint: it waits for nothing that is not already on its way (finish()'s fsync is what
// makes the bytes durable, and reports a failed write), so its own result is of no use.
void ReplacementFile::write_out_from(off_t from) {
  ::sync_file_range(fd_.get(), from, written_ - from, SYNC_FILE_RANGE_WRITE);
  written_out_ = written_;
}

FileStatus ReplacementFile::flush() {
  FileStatus status = write_through(buffer_);
  buffer_.clear();
  return status;
}

FileStatus ReplacementFile::write(std::string_view bytes) {
  if (!failure_.ok()) {
    return failure_;
  }
  if (!fd_.is_open()) {
    return FileStatus::Failure(error_number::kPathFileAccess,
                               "cannot write " + target_ + ": the file is not open");
  }
  // A piece as large as the buffer goes straight to the file, sparing a copy.
  if (buffer_.empty() && bytes.size() >= kPieceSize) {
    return write_through(bytes);
  }
  buffer_.append(bytes);
  if (buffer_.size() >= kPieceSize) {
    return flush();
  }
  return FileStatus::Ok();
}

FileStatus ReplacementFile::write_line(std::string_view text) {
  FileStatus status = write(text);
  if (!status.ok()) {
    return status;
  }
  return write("\r\n");
}

void ReplacementFile::start_write_out() {
  if (!failure_.ok() || finished_ || !fd_.is_open()) {
    return;
  }
  if (flush().ok() && written_ > written_out_) {
    write_out_from(written_out_);
  }
}

FileStatus ReplacementFile::finish() {
  if (!failure_.ok() || finished_) {
    return failure_;
  }
  if (!fd_.is_open()) {
    return FileStatus::Failure(error_number::kPathFileAccess,
                               "cannot finish " + target_ + ": the file is not open");
  }
  FileStatus flushed = flush();
  if (!flushed.ok()) {
    return flushed;
  }
  if (earliest_modified_) {
    struct stat info {};
    const std::timespec& earliest = *earliest_modified_;
    if (::fstat(fd_.get(), &info) == 0 && IsEarlier(info.st_mtim, earliest)) {
      const std::timespec times[2] = {{0, UTIME_OMIT}, earliest};
      (void)::futimens(fd_.get(), times);  // an aid to the reader of the times, no condition
    }
  }
  if (SyncThroughStep(fd_.get(), temporary_.path()) != 0) {
    return fail(WriterFailure("write", target_));
  }
  identity_ = IdentityOfOpenFile(fd_.get()).value_or(FileIdentity{});
  // Some file systems report a failed write only when the file is closed.
  if (!fd_.close()) {
    return fail(WriterFailure("write", target_));
  }
  finished_ = true;
  return FileStatus::Ok();
}

FileStatus ReplacementFile::install() {
  FileStatus finished = finish();
  if (!finished.ok()) {
    return finished;
  }
  if (temporary_.empty()) {
    return FileStatus::Failure(error_number::kPathFileAccess,
                               "cannot install " + target_ + ": nothing was written");
  }
  if (RenameThroughStep(temporary_.path(), target_) != 0) {
    return fail(WriterFailure("replace", target_));
  }
  temporary_.keep();
  SyncDirectoryOf(target_);
  return FileStatus::Ok();
}

void ReplacementFile::discard() {
  fd_.reset();
  temporary_.remove();
  buffer_.clear();
}

bool IsTemporaryNameOf(std::string_view name, std::string_view target_name) {
  return IsHiddenNameOf(name, target_name, kTemporaryInfix, kTemporaryLetters.size());
}

}  // namespace tovmu
