#include "support/line_count.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "support/line_end_count.h"

namespace tovmu {
namespace {

constexpr unsigned char kCr = 13;
constexpr unsigned char kLf = 10;
// The DOS end-of-file mark: the text ends before it, whatever follows.
constexpr unsigned char kEndOfFileMark = 26;

// Line ends seen so far in the pieces of a file, by the scan's rule: a position ends a line
// when its byte is LF or the byte before it is CR. The first byte of a piece is judged with the
// last byte of the piece before, so a CR LF split between two pieces is one end; a CR as the
// last byte of the text is the one end the rule leaves to lines().
class LineEndCounter {
 public:
  // Counts the piece's bytes up to an end-of-file mark; false when there was one (the text
  // ends there).
  bool add(const unsigned char* bytes, std::size_t length) {
    if (length == 0) {
      return true;
    }
    if (bytes[0] == kEndOfFileMark) {
      return false;
    }
    LineEndScan scan = ScanLineEnds(bytes, length);
    const bool marked = scan.mark;
    if (marked) {
      // Rare: only the bytes before the mark count.
      length = static_cast<std::size_t>(
          static_cast<const unsigned char*>(std::memchr(bytes, kEndOfFileMark, length)) - bytes);
      scan = ScanLineEnds(bytes, length);
    }
    ends_ += static_cast<std::uint64_t>((bytes[0] == kLf) | (last_ == kCr)) + scan.ends;
    last_ = bytes[length - 1];
    any_ = true;
    return !marked;
  }

  // Every line end, plus the last line when it has none: a last CR is both.
  std::uint64_t lines() const {
    if (!any_) {
      return 0;
    }
    return ends_ + (last_ == kLf ? 0 : 1);
  }

 private:
  std::uint64_t ends_ = 0;
  unsigned char last_ = 0;
  bool any_ = false;
};

// Counts the lines of an open file; -1 when it is not a regular file, a read fails or the count
// does not fit an int.
std::int64_t CountOpenFile(int fd, std::string& buffer) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    return -1;
  }
  LineEndCounter counter;
  auto* bytes = reinterpret_cast<unsigned char*>(buffer.data());
  for (;;) {
    ssize_t got = ::read(fd, bytes, buffer.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return -1;
    }
    if (got == 0 || !counter.add(bytes, static_cast<std::size_t>(got))) {
      break;
    }
  }
  std::uint64_t lines = counter.lines();
  if (lines > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
    return -1;
  }
  return static_cast<std::int64_t>(lines);
}

}  // namespace

int CountLines(std::string_view path, std::string& buffer) {
  if (path.empty() || path.find('\0') != std::string_view::npos ||
      buffer.size() < kMinimumCountBuffer) {
    return -1;
  }
  const std::string name(path);
  // Non-blocking, so that a name that turns out to be a pipe cannot hang the open; it is then
  // refused as not a regular file. Reads of regular files are not affected.
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return -1;
  }
  std::int64_t lines = CountOpenFile(fd, buffer);
  if (::close(fd) != 0) {
    return -1;
  }
  return static_cast<int>(lines);
}

}  // namespace tovmu
