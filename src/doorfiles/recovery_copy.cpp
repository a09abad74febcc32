// Writing and reading the recovery copy; what it is for is in recovery_copy.h.
//
// Layout, text lines ended by a line feed; a "sized" value is its byte count, ":" and the bytes,
// so that any byte of a line (a CR or LF typed after Ctrl-P included) comes back as it was:
//
//   tovmu recovery copy 1
//   data-file SIZED                     the data file's last part
//   configuration SIZED
//   database SIZED
//   directory DEVICE INODE              of the directory that holds the data file
//   loaded DEVICE INODE SIZE SEC NSEC   the data file at the load, or "loaded none"
//   copied SEC NSEC                     real time of the write
//   capacity N                          the editor's array: lines 1 .. N
//   lines C                             C <= N: lines 1 .. C follow, each "SIZED"
//   SIZED                               (C times)
//   past COUNT SIZED                    the lines past the editor's reach, as held aside
//   end
//
// Numbers are decimal without sign. Nothing may follow "end"; a copy without it is torn (it
// cannot be, since the copy is renamed into place only once synced, but a file put there by
// hand or cut short on another system is refused all the same).
#include "doorfiles/recovery_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "doorfiles/set_times.h"
#include "files/directory_sync.h"
#include "files/file_path.h"
#include "files/hidden_names.h"
#include "files/owned_descriptor.h"
#include "files/replacement_file.h"
#include "files/text_input_file.h"
#include "support/string_array.h"

namespace tovmu {
namespace {

constexpr std::string_view kEnding = ".tovmu-recover";
constexpr std::string_view kHeader = "tovmu recovery copy 1\n";

std::string DataFilePath(std::string_view data_file_name) {
  return ResolvePathToCreate(NativeName(data_file_name));
}

void PutSized(std::string& out, std::string_view bytes) {
  out += std::to_string(bytes.size());
  out += ':';
  out += bytes;
}

template <typename... Numbers>
void PutField(std::string& out, std::string_view name, Numbers... numbers) {
  out += name;
  ((out += ' ', out += std::to_string(numbers)), ...);
  out += '\n';
}

void PutSizedField(std::string& out, std::string_view name, std::string_view bytes) {
  out += name;
  out += ' ';
  PutSized(out, bytes);
  out += '\n';
}

std::string CopyBytes(const RecoveryOrigin& origin, const LineArray& lines,
                      const LinesPastTheEditor& past) {
  const int capacity = lines.capacity();
  const int count = capacity > 0 ? LastNonEmpty(lines.elements(), capacity, capacity) : 0;
  std::size_t size = 512 + past.text.size();
  for (int k = 1; k <= count; ++k) {
    size += lines[k].size() + 12;
  }
  std::string out;
  out.reserve(size);
  out += kHeader;
  PutSizedField(out, "data-file", origin.data_file);
  PutSizedField(out, "configuration", origin.configuration);
  PutSizedField(out, "database", origin.database_name);
  PutField(out, "directory", origin.directory_device, origin.directory_inode);
  if (origin.loaded) {
    const FileIdentity& file = *origin.loaded;
    PutField(out, "loaded", file.device, file.inode, file.size, file.modified.tv_sec,
             file.modified.tv_nsec);
  } else {
    out += "loaded none\n";
  }
  PutField(out, "copied", origin.copied.tv_sec, origin.copied.tv_nsec);
  PutField(out, "capacity", capacity);
  PutField(out, "lines", count);
  for (int k = 1; k <= count; ++k) {
    PutSized(out, lines[k]);
    out += '\n';
  }
  out += "past " + std::to_string(past.count) + ' ';
  PutSized(out, past.text);
  out += "\nend\n";
  return out;
}

// What stands at the copy's name may be replaced by a new copy: nothing, a link (renamed over
// itself, its target untouched) or an old copy of the running user's. A file of another user
// would hand the new copy its owner and mode, so the edit's text would become theirs to read.
FileStatus MayReplace(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    return FileStatus::Ok();
  }
  if (S_ISLNK(info.st_mode) || (S_ISREG(info.st_mode) && info.st_uid == ::geteuid())) {
    return FileStatus::Ok();
  }
  return FileStatus::Failure(error_number::kPermissionDenied,
                             "cannot write the recovery copy " + path +
                                 ": something that is not the program's copy stands there");
}

// The bytes of a copy as read, taken apart. The first failure stops it and is kept as the
// problem, which names what was expected.
class CopyParser {
 public:
  explicit CopyParser(std::string_view bytes) : rest_(bytes) {}

  bool next_is(std::string_view text) const { return ok_ && rest_.starts_with(text); }

  bool literal(std::string_view text) {
    if (!next_is(text)) {
      std::string_view shown = text.substr(text.starts_with('\n') ? 1 : 0);
      shown = shown.substr(0, shown.find('\n'));
      if (shown.empty()) {
        return fail("a line end expected");
      }
      // Appended piece by piece: GCC's -O3 sees a false overlap (-Wrestrict) in a + chain here.
      std::string problem = "\"";
      problem.append(shown).append("\" expected");
      return fail(problem);
    }
    rest_.remove_prefix(text.size());
    return true;
  }

  template <typename Number>
  bool number(Number& value) {
    if (!ok_) {
      return false;
    }
    std::uintmax_t read = 0;
    const char* begin = rest_.data();
    auto [end, error] = std::from_chars(begin, begin + rest_.size(), read);
    bool leading_zero = end - begin > 1 && *begin == '0';
    if (error != std::errc() || leading_zero ||
        read > static_cast<std::uintmax_t>(std::numeric_limits<Number>::max())) {
      return fail("a number expected");
    }
    value = static_cast<Number>(read);
    rest_.remove_prefix(static_cast<std::size_t>(end - begin));
    return true;
  }

  bool sized(std::string_view& bytes, std::size_t most) {
    std::size_t size = 0;
    if (!number(size) || !literal(":")) {
      return false;
    }
    if (size > most || size > rest_.size()) {
      return fail("a text longer than it may be, or than the file");
    }
    bytes = rest_.substr(0, size);
    rest_.remove_prefix(size);
    return true;
  }

  bool check(bool holds, std::string_view problem) { return ok_ && (holds || fail(problem)); }
  bool at_end() { return check(rest_.empty(), "bytes after the end"); }
  const std::string& problem() const { return problem_; }

 private:
  bool fail(std::string_view problem) {
    if (ok_) {
      problem_ = problem;
      ok_ = false;
    }
    return false;
  }

  std::string_view rest_;
  bool ok_ = true;
  std::string problem_;
};

constexpr std::size_t kMostNameBytes = 4096;
constexpr long kNanosecondsPerSecond = 1'000'000'000;

bool ParseLoaded(CopyParser& in, std::optional<FileIdentity>& loaded) {
  if (in.next_is("none\n")) {
    loaded.reset();
    return in.literal("none\n");
  }
  FileIdentity file;
  bool ok = in.number(file.device) && in.literal(" ") && in.number(file.inode) && in.literal(" ") &&
            in.number(file.size) && in.literal(" ") && in.number(file.modified.tv_sec) &&
            in.literal(" ") && in.number(file.modified.tv_nsec) && in.literal("\n") &&
            in.check(file.modified.tv_nsec < kNanosecondsPerSecond, "a time out of range");
  loaded = file;
  return ok;
}

bool ParseOrigin(CopyParser& in, RecoveryOrigin& origin) {
  std::string_view data_file;
  std::string_view configuration;
  std::string_view database;
  bool ok =
      in.literal(kHeader) && in.literal("data-file ") && in.sized(data_file, kMostNameBytes) &&
      in.literal("\nconfiguration ") && in.sized(configuration, kMostNameBytes) &&
      in.literal("\ndatabase ") && in.sized(database, kMostNameBytes) &&
      in.literal("\ndirectory ") && in.number(origin.directory_device) && in.literal(" ") &&
      in.number(origin.directory_inode) && in.literal("\nloaded ") &&
      ParseLoaded(in, origin.loaded) && in.literal("copied ") && in.number(origin.copied.tv_sec) &&
      in.literal(" ") && in.number(origin.copied.tv_nsec) && in.literal("\n") &&
      in.check(origin.copied.tv_nsec < kNanosecondsPerSecond, "a time out of range") &&
      in.check(!data_file.empty() && data_file.find('/') == std::string_view::npos,
               "a data file name expected");
  origin.data_file = data_file;
  origin.configuration = configuration;
  origin.database_name = database;
  return ok;
}

bool ParseText(CopyParser& in, RecoveredText& text) {
  int capacity = 0;
  int count = 0;
  if (!(in.literal("capacity ") && in.number(capacity) &&
        in.check(capacity <= kMaxEditorLine, "more lines than the editor holds") &&
        in.literal("\nlines ") && in.number(count) &&
        in.check(count <= capacity, "more lines than the capacity") && in.literal("\n"))) {
    return false;
  }
  text.lines.resize(capacity);
  for (int k = 1; k <= count; ++k) {
    std::string_view line;
    if (!in.sized(line, kMaxLineBytes) || !in.literal("\n")) {
      return false;
    }
    text.lines[k].assign(line);
  }
  std::string_view past;
  bool ok = in.literal("past ") && in.number(text.past_editor.count) && in.literal(" ") &&
            in.sized(past, static_cast<std::size_t>(kMaxRecoveryCopyBytes)) &&
            in.check(past.empty() == (text.past_editor.count == 0) &&
                         (past.empty() || past.back() == '\n'),
                     "lines past the editor that do not match their count") &&
            in.literal("\nend\n") && in.at_end();
  text.past_editor.text = past;
  return ok;
}

CopyReading Refused(const std::string& path, std::string_view why) {
  CopyReading reading;
  reading.finding = CopyFinding::kRefused;
  reading.cause = "the recovery copy " + path + " is not read: " + std::string(why);
  return reading;
}

// The file's bytes, opened so that nothing but a regular file of the running user's, no larger
// than a copy may be, is ever read: a link is not followed, a FIFO is not waited on.
CopyReading ReadBytes(const std::string& path, std::string& bytes) {
  OwnedDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.is_open()) {
    if (errno == ENOENT) {
      return {};
    }
    return Refused(path, errno == ELOOP ? "it is a link" : std::strerror(errno));
  }
  struct stat info {};
  std::string why;
  if (::fstat(fd.get(), &info) != 0) {
    why = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    why = "it is not a regular file";
  } else if (info.st_uid != ::geteuid()) {
    why = "it belongs to another user";
  } else if (info.st_size > kMaxRecoveryCopyBytes) {
    why = "it is larger than a copy may be (" + std::to_string(kMaxRecoveryCopyBytes) + " bytes)";
  }
  if (why.empty()) {
    // One byte more than the file had, to see it grow meanwhile.
    bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t got = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0) {
        if (got < 0) {
          why = std::strerror(errno);
        }
        break;
      }
      done += static_cast<std::size_t>(got);
    }
    if (why.empty() && done != static_cast<std::size_t>(info.st_size)) {
      why = "it changed while it was read";
    }
    bytes.resize(done);
  }
  fd.reset();
  if (!why.empty()) {
    return Refused(path, why);
  }
  CopyReading found;
  found.finding = CopyFinding::kFound;
  return found;
}

bool RegularCopyOfOurs(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

// The new copy's mode: what the replacement gives a file where none stands, with nothing for
// the group or others, whatever the operator's umask allows.
class PrivateUmask {
 public:
  PrivateUmask() : saved_(::umask(0)) { ::umask(saved_ | 077); }
  ~PrivateUmask() { ::umask(saved_); }
  PrivateUmask(const PrivateUmask&) = delete;
  PrivateUmask& operator=(const PrivateUmask&) = delete;

 private:
  mode_t saved_;
};

}  // namespace

std::string RecoveryCopyPathFor(std::string_view data_file_name) {
  std::string path = DataFilePath(data_file_name);
  return HiddenPathBeside(path, LastPartOf(path), kEnding);
}

void SetDirectoryOf(std::string_view data_file_name, RecoveryOrigin& origin) {
  std::string path = DataFilePath(data_file_name);
  origin.data_file = LastPartOf(path);
  struct stat directory {};
  if (::stat(DirectoryOf(path).c_str(), &directory) == 0) {
    origin.directory_device = directory.st_dev;
    origin.directory_inode = directory.st_ino;
  }
}

FileStatus WriteRecoveryCopy(std::string_view data_file_name, RecoveryOrigin& origin,
                             const LineArray& lines, const LinesPastTheEditor& past) {
  const std::string path = RecoveryCopyPathFor(data_file_name);
  FileStatus allowed = MayReplace(path);
  if (!allowed.ok()) {
    return allowed;
  }
  ::clock_gettime(CLOCK_REALTIME, &origin.copied);
  ReplacementFile file;
  FileStatus status;
  {
    PrivateUmask private_mode;
    status = file.create(path, LinkRule::kReplaceLink);
  }
  if (status.ok()) {
    status = file.write(CopyBytes(origin, lines, past));
  }
  if (status.ok()) {
    status = file.install();
  }
  return status;
}

CopyReading ReadRecoveryCopy(std::string_view data_file_name, bool origin_only) {
  const std::string path = RecoveryCopyPathFor(data_file_name);
  std::string bytes;
  CopyReading reading = ReadBytes(path, bytes);
  if (reading.finding != CopyFinding::kFound) {
    return reading;
  }
  CopyParser in(bytes);
  if (!ParseOrigin(in, reading.copy.origin)) {
    return Refused(path, "it is damaged (" + in.problem() + ")");
  }
  if (!ParseText(in, reading.copy.text)) {
    return Refused(path, "it is damaged (" + in.problem() + ")");
  }
  if (origin_only) {
    reading.copy.text = {};
  }
  return reading;
}

bool CopyBelongsTo(const RecoveryOrigin& origin, std::string_view data_file_name) {
  RecoveryOrigin here;
  SetDirectoryOf(data_file_name, here);
  return origin.data_file == here.data_file && origin.directory_device == here.directory_device &&
         origin.directory_inode == here.directory_inode;
}

bool RemoveRecoveryCopy(std::string_view data_file_name) {
  const std::string path = RecoveryCopyPathFor(data_file_name);
  if (!RegularCopyOfOurs(path) || ::unlink(path.c_str()) != 0) {
    return false;
  }
  SyncDirectoryOf(path);
  return true;
}

std::string CopyTimeText(const std::timespec& copied) {
  return LocalTimeText(copied);
}

}  // namespace tovmu
