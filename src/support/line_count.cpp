#include "support/line_count.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tovmu {
namespace {

constexpr unsigned char kCr = 13;
constexpr unsigned char kLf = 10;
// The DOS end-of-file mark: the text ends before it, whatever follows.
constexpr unsigned char kEndOfFileMark = 26;

// Line ends seen so far in the pieces of a file. A CR LF may be split between two pieces, so
// the last byte of one piece decides whether an LF at the start of the next ends a line.
class LineEndCounter {
 public:
  // At most 255 line ends fit a byte; a multiple of 16 suits the vector units.
  static constexpr std::size_t kBlock = 240;

  void add(const unsigned char* bytes, std::size_t length) {
    if (length == 0) {
      return;
    }
    ends_ += IsLineEnd(bytes[0], last_);
    // The byte before each one is read from memory, not carried in a variable, and each block
    // of kBlock bytes is summed in one byte: so the compiler counts many bytes at a time.
    std::uint64_t ends = 0;
    for (std::size_t block = 1; block < length; block += kBlock) {
      const std::size_t end = std::min(length, block + kBlock);
      std::uint8_t in_block = 0;
      for (std::size_t k = block; k < end; ++k) {
        in_block = static_cast<std::uint8_t>(in_block + IsLineEnd(bytes[k], bytes[k - 1]));
      }
      ends += in_block;
    }
    ends_ += ends;
    last_ = bytes[length - 1];
    any_ = true;
  }

  // Every line end, plus the last line when it has none.
  std::uint64_t lines() const {
    if (!any_) {
      return 0;
    }
    bool terminated = last_ == kCr || last_ == kLf;
    return ends_ + (terminated ? 0 : 1);
  }

 private:
  // A CR ends a line; an LF ends one unless it completes a CR LF.
  static std::uint8_t IsLineEnd(unsigned char byte, unsigned char before) {
    return static_cast<std::uint8_t>((byte == kCr) | ((byte == kLf) & (before != kCr)));
  }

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
    if (got == 0) {
      break;
    }
    const auto* mark = static_cast<const unsigned char*>(
        std::memchr(bytes, kEndOfFileMark, static_cast<std::size_t>(got)));
    if (mark != nullptr) {
      counter.add(bytes, static_cast<std::size_t>(mark - bytes));
      break;
    }
    counter.add(bytes, static_cast<std::size_t>(got));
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

int CountLinesOfOpenFile(int fd, std::string& buffer) {
  if (buffer.size() < kMinimumCountBuffer) {
    return -1;
  }
  return static_cast<int>(CountOpenFile(fd, buffer));
}

}  // namespace tovmu
