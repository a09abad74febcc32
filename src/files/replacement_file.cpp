// Writing a file whole or not at all: a temporary file beside the target, flushed to disk and
// renamed over it. Reading text files is text_input_file.cpp's business.
#include "files/replacement_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

#include "files/file_path.h"
#include "files/user_access.h"

namespace tovmu {
namespace {

constexpr std::size_t kPieceSize = 64 * 1024;
constexpr mode_t kNewFileMode = 0644;
constexpr std::string_view kTemporaryLetters = "XXXXXX";  // mkostemp's six letters or digits

RenameStep& StepInPlace() {
  static RenameStep step;
  return step;
}

bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Temporary files of `target` left by runs that were killed before they could remove them.
// Only regular files of the exact pattern go; a failure to remove one is no failure of the new
// replacement, which then simply finds it again next time.
void RemoveStaleTemporaries(const std::string& target) {
  std::size_t slash = target.rfind('/');
  std::string prefix = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string own_name = LastPartOf(target);
  DIR* dir = ::opendir(DirectoryOf(target).c_str());
  if (dir == nullptr) {
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsTemporaryNameOf(entry->d_name, own_name)) {
      continue;
    }
    std::string path = prefix + entry->d_name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
      ::unlink(path.c_str());
    }
  }
  ::closedir(dir);
}

mode_t CurrentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Makes the rename itself durable. Some file systems refuse to sync a directory; the rename
// has taken place all the same, so that is not a failure of the replacement.
void SyncDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// A writer's failure. Nothing here looks for a file that may be missing, so a "not found" means
// a directory that is not there or vanished; reported as 53, the armed error handler would pass
// it over as if the step had succeeded.
FileStatus WriterFailure(const char* operation, const std::string& path) {
  FileStatus failure = FailureFromErrno(operation, path);
  if (failure.error == error_number::kFileNotFound) {
    failure.error = error_number::kPathNotFound;
  }
  return failure;
}

// A run as root follows a link of the directory's owner only to a place where that owner could
// have put the file themselves: else their link would make root create or replace any file.
FileStatus CheckLinkOwnersMayReplace(const std::string& asked, const std::string& target,
                                     const std::vector<FollowedLink>& links,
                                     const struct stat* existing) {
  if (links.empty()) {
    return FileStatus::Ok();
  }
  char canonical[PATH_MAX];
  bool known = ::realpath(DirectoryOf(target).c_str(), canonical) != nullptr;
  for (const FollowedLink& link : links) {
    UserIdentity owner = IdentityOfUser(link.owner);
    if (!known || !UserCouldReplace(owner, canonical, existing)) {
      return FileStatus::Failure(error_number::kPermissionDenied,
                                 "cannot write " + asked + ": " + link.link + " is a link of " +
                                     owner.name + " to " + target + ", which " + owner.name +
                                     " may not replace, so it is not followed");
    }
  }
  return FileStatus::Ok();
}

}  // namespace

ReplacementFile::~ReplacementFile() {
  discard();
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept {
  *this = std::move(other);
}

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
  if (this == &other) {
    return *this;
  }
  discard();
  fd_ = std::exchange(other.fd_, -1);
  failure_ = std::exchange(other.failure_, FileStatus::Ok());
  finished_ = std::exchange(other.finished_, false);
  identity_ = other.identity_;
  target_ = std::move(other.target_);
  temporary_ = std::exchange(other.temporary_, std::string());
  buffer_ = std::move(other.buffer_);
  return *this;
}

FileStatus ReplacementFile::create(std::string_view name, LinkRule links) {
  discard();
  failure_ = FileStatus::Ok();
  finished_ = false;
  identity_ = FileIdentity{};
  buffer_.clear();
  std::string native = NativeName(name);
  if (native.empty() || native.back() == '/') {
    target_ = native;
    return FileStatus::Failure(error_number::kBadFileName,
                               "cannot create \"" + std::string(name) + "\": not a file name");
  }

  std::string resolved = ResolveExistingPath(native);
  const std::string asked = resolved;
  std::vector<FollowedLink> foreign_links;
  if (links == LinkRule::kFollowTrusted) {
    std::string followed;
    FileStatus trusted = FollowTrustedLinks(resolved, followed, &foreign_links);
    if (!trusted.ok()) {
      target_ = resolved;
      return trusted;
    }
    resolved = followed;
  }

  struct stat info {};
  mode_t mode = kNewFileMode & ~CurrentUmask();
  bool replaces_a_file = false;
  if (::lstat(resolved.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      target_ = resolved;
      errno = EISDIR;
      return WriterFailure("create", target_);
    }
    // Under kReplaceLink a link is replaced itself, as if nothing stood there; its target's
    // mode and owner are not the new file's business.
    target_ = resolved;
    replaces_a_file = !S_ISLNK(info.st_mode);
    if (replaces_a_file) {
      mode = info.st_mode & 07777;
    }
  } else {
    target_ = ResolvePathToCreate(resolved);
  }

  FileStatus allowed =
      CheckLinkOwnersMayReplace(asked, target_, foreign_links, replaces_a_file ? &info : nullptr);
  if (!allowed.ok()) {
    return allowed;
  }

  RemoveStaleTemporaries(target_);
  std::size_t slash = target_.rfind('/');
  std::string prefix = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  std::string pattern = prefix + "." + LastPartOf(target_) + "." + std::string(kTemporaryLetters);
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    return WriterFailure("create a temporary file beside", target_);
  }
  fd_ = fd;
  temporary_ = pattern;
  // The owner first: a change of owner clears the set-id bits, which the mode then restores.
  // Only root may give a file away, and a user only to a group of their own; where the process
  // may not, the new file stays its own, as any file it creates.
  if (replaces_a_file && (info.st_uid != ::geteuid() || info.st_gid != ::getegid())) {
    if (::fchown(fd_, info.st_uid, info.st_gid) != 0) {
      ::fchown(fd_, static_cast<uid_t>(-1), info.st_gid);
    }
  }
  if (::fchmod(fd_, mode) != 0) {
    return fail(WriterFailure("set the permissions of", temporary_));
  }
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
    ssize_t wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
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
  return FileStatus::Ok();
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
  if (fd_ < 0) {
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

FileStatus ReplacementFile::finish() {
  if (!failure_.ok() || finished_) {
    return failure_;
  }
  if (fd_ < 0) {
    return FileStatus::Failure(error_number::kPathFileAccess,
                               "cannot finish " + target_ + ": the file is not open");
  }
  FileStatus flushed = flush();
  if (!flushed.ok()) {
    return flushed;
  }
  if (::fsync(fd_) != 0) {
    return fail(WriterFailure("write", target_));
  }
  identity_ = IdentityOfOpenFile(fd_).value_or(FileIdentity{});
  // Some file systems report a failed write only when the file is closed.
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) {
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
  if (RenameThroughStep(temporary_, target_) != 0) {
    return fail(WriterFailure("replace", target_));
  }
  temporary_.clear();
  SyncDirectory(DirectoryOf(target_));
  return FileStatus::Ok();
}

void ReplacementFile::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  buffer_.clear();
}

FileStatus DeleteFile(std::string_view name) {
  std::string path = ResolveExistingPath(name);
  if (path.empty()) {
    return FileStatus::Failure(error_number::kBadFileName, "cannot delete a file without a name");
  }
  if (::unlink(path.c_str()) != 0) {
    return FailureFromErrno("delete", path);
  }
  return FileStatus::Ok();
}

RenameStep SetRenameStep(RenameStep step) {
  return std::exchange(StepInPlace(), std::move(step));
}

int RenameThroughStep(const std::string& from, const std::string& to) {
  const RenameStep& step = StepInPlace();
  return step ? step(from, to) : ::rename(from.c_str(), to.c_str());
}

bool IsTemporaryNameOf(std::string_view name, std::string_view target_name) {
  std::size_t letters = kTemporaryLetters.size();
  if (name.size() != target_name.size() + 2 + letters || name.front() != '.' ||
      name.substr(1, target_name.size()) != target_name || name[target_name.size() + 1] != '.') {
    return false;
  }
  std::string_view tail = name.substr(name.size() - letters);
  return std::all_of(tail.begin(), tail.end(), IsLetterOrDigit);
}

}  // namespace tovmu
