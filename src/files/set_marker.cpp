// The marker's bytes, the rules on its names, and the open marker's writes. The layout and
// the states are told in replacement_set.h.
#include "files/set_marker.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>

#include "files/ascii_case.h"
#include "files/directory_sync.h"
#include "files/file_path.h"
#include "files/hidden_names.h"
#include "files/owned_descriptor.h"
#include "files/rename_step.h"

namespace tovmu {
namespace set_parts {
namespace {

// Both state words fill exactly this length ("restoring " ends in a blank for that reason), so
// set_state() can write one over the other without moving the list that follows.
constexpr std::size_t kStateLength = 10;
constexpr std::string_view kEnd = "end";
constexpr std::string_view kCause = "cause";
// DrawKeptName() builds names from this infix and this many letters, and IsKeptNameOf() recognises
// them by the same two; changing either leaves kept names in existing markers unrecognised.
constexpr std::string_view kKeptInfix = ".tovmu-old.";
constexpr std::size_t kKeptLetters = 10;
// Target, old identity, temporary, new identity, kept name: MarkerBytes() writes them in this
// order and Parse() reads them back by position, so the two must change together.
constexpr std::size_t kPartsPerFile = 5;

// Goes on after a short write from where it stopped. On failure errno tells why: a write of
// nothing sets none itself, so EIO is put there for the caller's report.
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

// Device and inode in decimal, such as "2049:131"; no identity gives an empty part, which Parse()
// takes as "no old file".
std::string IdentityText(const std::optional<Identity>& identity) {
  if (!identity) {
    return {};
  }
  return std::to_string(identity->device) + ":" + std::to_string(identity->inode);
}

// Both halves must be digits to their very end: "12:", ":7" and "1:2:3" give nothing, the last
// because the inode's number stops at the second colon.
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

bool HasOneOfTheEndings(std::string_view name, std::string_view base_last,
                        std::span<const std::string_view> endings) {
  return std::any_of(endings.begin(), endings.end(), [&](std::string_view ending) {
    // The length is compared first, so that substr never starts past the name's end. With base
    // "users" and ending ".dat", "USERS.DAT" matches and "users.dat2" does not.
    return name.size() == base_last.size() + ending.size() &&
           StartsWithIgnoringAsciiCase(name, base_last) &&
           SameIgnoringAsciiCase(name.substr(base_last.size()), ending);
  });
}

}  // namespace

std::optional<Identity> RegularFileAt(const std::string& path) {
  struct stat info {};
  // lstat looks at the name itself, so a link is refused even when it leads to a regular file.
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  return Identity{info.st_dev, info.st_ino};
}

bool Holds(const std::string& path, const std::optional<Identity>& identity) {
  // Without has_value() a missing file would equal a missing identity, and an empty name would
  // count as held.
  return identity.has_value() && RegularFileAt(path) == identity;
}

std::string MarkerBytes(std::string_view state, const std::vector<SetFile>& files,
                        const std::string* cause) {
  std::string bytes(kHeader);
  bytes += state;
  bytes += '\n';
  for (const SetFile& file : files) {
    // Each part ends in a NUL, the one byte a path cannot hold, so names need no escaping.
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

std::string DrawKeptName(const std::string& target) {
  static constexpr std::string_view kLetters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[kKeptLetters];
  std::size_t got = 0;
  while (got < sizeof random) {
    // getrandom may be interrupted or give fewer bytes than asked, so the loop asks for the rest.
    ssize_t n = ::getrandom(random + got, sizeof random - got, 0);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      break;  // cannot happen for ten bytes on a kernel that has getrandom
    }
  }
  std::string ending(kKeptInfix);
  for (unsigned char byte : random) {
    // The remainder picks one of the 62 letters: byte 65 gives 3, which is "D".
    ending += kLetters[byte % kLetters.size()];
  }
  return HiddenPathBeside(target, LastPartOf(target), ending);
}

// The temporary and kept names are checked against this file's own target, so a name made for
// another file of the set does not pass. A kept name without an old file, or the reverse, is
// refused too.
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
      // Case is ignored, as in matching the endings: "users.dat" and "USERS.DAT" are one target.
      if (SameIgnoringAsciiCase(files[i].target, files[j].target)) {
        return false;
      }
    }
  }
  return true;
}

// The form starts as foreign, so each bare return below means that; it becomes whole only at the
// end. Check the form first: the state and some files may be filled in on a marker that is not
// whole.
ParsedMarker Parse(const std::string& bytes) {
  ParsedMarker parsed;
  if (bytes.size() < kHeader.size()) {
    // An empty file is torn, since the header begins with the empty string; a short file with
    // other bytes is foreign.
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
  if ((state != kInstalling && state != kRestoring) || bytes[state_at + kStateLength] != '\n') {
    return parsed;
  }
  // The state names the constant, not the bytes, which the marker's reader does not keep.
  parsed.state = state == kInstalling ? kInstalling : kRestoring;
  std::vector<std::string> parts;
  std::size_t at = state_at + kStateLength + 1;
  bool ended = false;
  while (at < bytes.size()) {
    std::size_t nul = bytes.find('\0', at);
    if (nul == std::string::npos) {
      // A last part without its NUL was cut short, so the list counts as torn.
      break;
    }
    parts.push_back(bytes.substr(at, nul - at));
    at = nul + 1;
    // "end" counts only where a target would stand, as part 1, 6, 11 and so on. Once it is taken
    // off, the parts left are a multiple of five.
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
    // An empty old identity is allowed, a malformed one is not; the new file must always have one.
    if (!new_file || (!parts[i + 1].empty() && !ParseIdentity(parts[i + 1]))) {
      return parsed;
    }
    file.old_file = ParseIdentity(parts[i + 1]);
    file.temporary = parts[i + 2];
    file.new_file = *new_file;
    file.kept = parts[i + 4];
    parsed.files.push_back(std::move(file));
  }
  // The search starts after the list's "end", so a name in the list cannot be taken for the cause.
  // Without a cause the marker is still whole.
  std::size_t cause = bytes.find(std::string(kCause) + '\0', at);
  if (cause != std::string::npos) {
    std::size_t from = cause + kCause.size() + 1;
    std::size_t nul = bytes.find('\0', from);
    // A cause that lost its closing NUL is taken up to the end of the bytes.
    parsed.cause = bytes.substr(from, nul == std::string::npos ? nul : nul - from);
  }
  parsed.form = MarkerForm::kWhole;
  return parsed;
}

FileStatus RewriteMarkerForRepair(const std::string& path, const std::string& bytes) {
  if (bytes.size() > kMarkerLimit) {
    errno = ENAMETOOLONG;
    return WriterFailure("write the marker", path);
  }
  // Beside the marker, since a rename works only within one file system; mkostemp fills in the
  // letters in this string, which then names the file.
  std::string temporary = path + ".XXXXXX";
  OwnedDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!fd.is_open()) {
    return WriterFailure("write the marker", path);  // it keeps its state and names
  }
  ::fchmod(fd.get(), 0644);
  // Synced before the rename, or a power cut could leave the marker's name on a file whose bytes
  // never reached the disk.
  bool written = WriteAll(fd.get(), bytes, 0) && SyncThroughStep(fd.get(), temporary) == 0;
  // Closing and unlinking may change errno, so the write's own error is kept for the report.
  int write_error = errno;
  fd.reset();
  if (!written) {
    ::unlink(temporary.c_str());
    errno = write_error;
    return WriterFailure("write the marker", path);
  }
  if (RenameThroughStep(temporary, path) != 0) {
    int rename_error = errno;
    ::unlink(temporary.c_str());
    errno = rename_error;
    return WriterFailure("write the marker", path);
  }
  SyncDirectoryOf(path);
  return FileStatus::Ok();
}

FileStatus Marker::create(const std::vector<SetFile>& files) {
  // O_EXCL fails on anything already at the name, a link included.
  fd_.reset(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd_.is_open()) {
    return WriterFailure("create the marker", path_);
  }
  // The mode against the umask: the directory's owner must be able to read what root wrote.
  ::fchmod(fd_.get(), 0644);
  FileStatus written = rewrite(files);
  if (!written.ok()) {
    // A marker that could not be written whole is taken away again; the failure was built before,
    // so the removal cannot alter its cause.
    remove();
    return written;
  }
  SyncDirectoryOf(path_);
  return FileStatus::Ok();
}

FileStatus Marker::rewrite(const std::vector<SetFile>& files) {
  std::string bytes = MarkerBytes(kInstalling, files);
  if (bytes.size() > kMarkerLimit) {
    errno = ENAMETOOLONG;
    return WriterFailure("write the marker", path_);
  }
  // The list's length is kept as the place where record_cause() writes.
  end_ = static_cast<off_t>(bytes.size());
  // Written in place, so the file is cut to the new length: a shorter list would otherwise keep
  // the old one's tail after its "end".
  if (!WriteAll(fd_.get(), bytes, 0) || ::ftruncate(fd_.get(), end_) != 0 ||
      SyncThroughStep(fd_.get(), path_) != 0) {
    return WriterFailure("write the marker", path_);
  }
  return FileStatus::Ok();
}

// Overwrites only the state's bytes after the header, so `state` must be one of the two words of
// kStateLength.
FileStatus Marker::set_state(std::string_view state) {
  if (!WriteAll(fd_.get(), state, static_cast<off_t>(kHeader.size())) ||
      SyncThroughStep(fd_.get(), path_, true) != 0) {
    return WriterFailure("write the marker", path_);
  }
  return FileStatus::Ok();
}

void Marker::record_cause(const std::string& cause) {
  std::string bytes(kCause);
  bytes += '\0';
  // A long cause is shortened to a quarter of the limit, so it takes up only part of the room a
  // marker has.
  bytes += cause.substr(0, kMarkerLimit / 4);
  bytes += '\0';
  // Should this fail, the marker still lists the files, and its state is what counts.
  if (WriteAll(fd_.get(), bytes, end_)) {
    (void)!::ftruncate(fd_.get(), end_ + static_cast<off_t>(bytes.size()));
    SyncThroughStep(fd_.get(), path_, true);
  }
}

void Marker::set_restoring(const std::string& cause) {
  // The cause goes first: a stop between the two steps leaves a whole marker still in its earlier
  // state, not a restoring one that lacks its reason.
  record_cause(cause);
  set_state(kRestoring);
}

void Marker::remove() {
  remove_unsynced();
  SyncDirectoryOf(path_);
}

void Marker::remove_unsynced() {
  close();
  RemoveThroughStep(path_);
}

// Writing through this object needs a new create() after this, as the descriptor is gone.
void Marker::close() {
  fd_.reset();
}

}  // namespace set_parts

bool IsKeptNameOf(std::string_view name, std::string_view target_name) {
  return IsHiddenNameOf(name, target_name, set_parts::kKeptInfix, set_parts::kKeptLetters);
}

}  // namespace tovmu
