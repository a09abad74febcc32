// Writing a file whole or not at all: a temporary file beside the target, flushed to disk and
// renamed over it. Reading text files is text_input_file.cpp's business.
#include "shell/replacement_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "shell/file_path.h"

namespace tovmu {
namespace {

constexpr std::size_t kPieceSize = 64 * 1024;
constexpr mode_t kNewFileMode = 0644;

mode_t CurrentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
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
  target_ = std::move(other.target_);
  temporary_ = std::exchange(other.temporary_, std::string());
  buffer_ = std::move(other.buffer_);
  return *this;
}

FileStatus ReplacementFile::create(std::string_view name) {
  discard();
  failure_ = FileStatus::Ok();
  finished_ = false;
  buffer_.clear();
  std::string native = NativeName(name);
  if (native.empty() || native.back() == '/') {
    target_ = native;
    return FileStatus::Failure(error_number::kBadFileName,
                               "cannot create \"" + std::string(name) + "\": not a file name");
  }

  std::string resolved = ResolveExistingPath(native);
  struct stat info {};
  mode_t mode = kNewFileMode & ~CurrentUmask();
  if (::stat(resolved.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) {
      target_ = resolved;
      errno = EISDIR;
      return WriterFailure("create", target_);
    }
    // A link is replaced where it points, so the link itself stays in place.
    struct stat link {};
    char real[PATH_MAX];
    bool is_link = ::lstat(resolved.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
    target_ =
        is_link && ::realpath(resolved.c_str(), real) != nullptr ? std::string(real) : resolved;
    mode = info.st_mode & 07777;
  } else {
    target_ = ResolvePathToCreate(native);
  }

  std::size_t slash = target_.rfind('/');
  std::string prefix = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  std::string pattern = prefix + "." + base + ".XXXXXX";
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    return WriterFailure("create a temporary file beside", target_);
  }
  fd_ = fd;
  temporary_ = pattern;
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
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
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

}  // namespace tovmu
