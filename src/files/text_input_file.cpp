// Sequential reading of text files in large pieces: lines and comma-separated items. Lines are
// found in one place, take_whole_lines' walk over the line-end kernel's bits (line_end_scan.h);
// read_line_view and read_line take a line that lies whole in the piece from it, and only a
// line that runs into the next piece goes byte-wise through take_line_end, as the items do.
// Writing text files is replacement_file.cpp's business.
#include "files/text_input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>

#include "files/integer_limits.h"
#include "files/line_end_scan.h"
#include "files/trusted_open.h"

namespace tovmu {
namespace {

// Large enough that a data file of a few thousand lines takes a handful of system calls.
constexpr std::size_t kPieceSize = 64 * 1024;

bool IsLineEnd(int c) {
  return c == '\r' || c == '\n';
}

// An optional sign and at least one digit, within the 16-bit range the file's numbers have.
bool ParseInteger(const std::string& text, int& value) {
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  if (at == text.size()) {
    return false;
  }
  long magnitude = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') {
      return false;
    }
    magnitude = magnitude * 10 + (text[at] - '0');
    if (magnitude > -kLowestInteger) {
      return false;
    }
  }
  long signed_value = negative ? -magnitude : magnitude;
  if (signed_value > kHighestInteger) {
    return false;
  }
  value = static_cast<int>(signed_value);
  return true;
}

}  // namespace

FileStatus TextInputFile::open(std::string_view name) {
  close();
  struct stat info {};
  FileStatus opened = OpenTrustedForReading(name, fd_, path_, info);
  if (!opened.ok()) {
    return opened;
  }
  ::posix_fadvise(fd_.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  length_ = static_cast<std::uint64_t>(info.st_size);
  identity_ = IdentityOfOpenFile(fd_.get()).value_or(FileIdentity{});
  owner_ = info.st_uid;
  lines_passed_ = 0;
  buffer_.resize(kPieceSize);
  pos_ = 0;
  filled_ = 0;
  eof_ = false;
  read_errno_ = 0;
  item_.clear();
  item_line_ = 0;
  item_ended_line_ = false;
  return FileStatus::Ok();
}

void TextInputFile::close() {
  fd_.reset();
  pos_ = 0;
  filled_ = 0;
  eof_ = true;
}

bool TextInputFile::fill() {
  if (eof_ || !fd_.is_open()) {
    return false;
  }
  if (step_) {
    step_();
  }
  for (;;) {
    ssize_t got = ::read(fd_.get(), buffer_.data(), buffer_.size());
    if (got > 0) {
      pos_ = 0;
      filled_ = static_cast<std::size_t>(got);
      // The text ends at a DOS end-of-file mark: nothing from it on is read.
      const void* mark = std::memchr(buffer_.data(), kEndOfFileMark, filled_);
      if (mark != nullptr) {
        filled_ = static_cast<std::size_t>(static_cast<const char*>(mark) - buffer_.data());
        eof_ = true;
      }
      return filled_ > 0;
    }
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      read_errno_ = errno;
    }
    eof_ = true;
    return false;
  }
}

int TextInputFile::peek_byte() {
  if (pos_ < filled_ || fill()) {
    return static_cast<unsigned char>(buffer_[pos_]);
  }
  return -1;
}

void TextInputFile::skip_byte() {
  if (peek_byte() >= 0) {
    ++pos_;
  }
}

// CR LF, a lone CR and a lone LF each count as one line end.
void TextInputFile::take_line_end() {
  int first = peek_byte();
  skip_byte();
  ++lines_passed_;
  if (first == '\r' && peek_byte() == '\n') {
    skip_byte();
  }
}

// A failed read is still to be reported while its bytes are missing, so the end is not
// claimed before the caller has heard of it.
bool TextInputFile::at_end() {
  return peek_byte() < 0 && read_errno_ == 0;
}

// A failed read is reported once; after that the file counts as ended, so a caller that loops
// until the end cannot loop for ever.
FileStatus TextInputFile::past_end() {
  if (read_errno_ != 0) {
    errno = std::exchange(read_errno_, 0);
    return FailureFromErrno("read", path_);
  }
  return FileStatus::Failure(
      error_number::kInputPastEnd,
      path_ + ", line " + std::to_string(lines_passed_ + 1) + ": input past the end of the file");
}

// The first CR or LF from pos_ on in the piece, or filled_: by the kernel's bits, 64 bytes of
// the buffer at a time (its length is a multiple of 64).
std::size_t TextInputFile::first_line_end() const {
  std::size_t base = pos_ & ~(kScanChunk - 1);
  for (; base < filled_; base += kScanChunk) {
    std::uint64_t ends = BaseChunkBits(buffer_.data() + base).line_ends;
    if (base < pos_) {
      ends &= ~std::uint64_t{0} << (pos_ - base);
    }
    if (ends != 0) {
      return std::min(filled_, base + static_cast<std::size_t>(std::countr_zero(ends)));
    }
  }
  return filled_;
}

// The rest of the file is given up: what follows a refused line cannot be told from its rest.
FileStatus TextInputFile::too_long(int line_number) {
  pos_ = filled_;
  eof_ = true;
  item_.clear();
  return FileStatus::Failure(error_number::kLineTooLong,
                             path_ + ", line " + std::to_string(line_number) + ": longer than " +
                                 std::to_string(kMaxLineBytes) +
                                 " bytes, the most a line may hold");
}

FileStatus TextInputFile::read_line(std::string& line) {
  std::string_view whole;
  if (take_whole_lines({&whole, 1}) == 1) {
    line.assign(whole);
    return FileStatus::Ok();
  }
  return read_spanning_line(line);
}

FileStatus TextInputFile::read_line_view(std::string_view& line) {
  if (take_whole_lines({&line, 1}) == 1) {
    return FileStatus::Ok();
  }
  FileStatus read = read_spanning_line(spanning_line_);
  line = spanning_line_;
  return read;
}

// A line that does not lie whole in the piece: what the piece holds of it, then the next piece,
// until a line end or the end of the file; a CR as the piece's last byte finds its LF (or not)
// at the start of the next.
FileStatus TextInputFile::read_spanning_line(std::string& line) {
  line.clear();
  if (peek_byte() < 0) {
    return past_end();
  }
  for (;;) {
    std::size_t end = first_line_end();
    if (line.size() + (end - pos_) > kMaxLineBytes) {
      line.clear();
      return too_long(lines_passed_ + 1);
    }
    line.append(buffer_.data() + pos_, end - pos_);
    pos_ = end;
    if (end != filled_) {
      take_line_end();
      return FileStatus::Ok();
    }
    if (!fill()) {
      // The last line of a file needs no line end; a failed read in its middle does.
      return read_errno_ != 0 ? past_end() : FileStatus::Ok();
    }
  }
}

namespace {

// The line ends among the 64 bytes of the buffer from `base` on, those past `filled` cleared.
// A function rather than a lambda, so that it is compiled for the caller's instructions.
template <ChunkKernel BitsOf>
[[gnu::always_inline]] inline std::uint64_t LineEndsFrom(const char* data, std::size_t base,
                                                         std::size_t filled) {
  const std::uint64_t bits = BitsOf(data + base).line_ends;
  return filled - base >= kScanChunk ? bits : bits & ((std::uint64_t{1} << (filled - base)) - 1);
}

// take_whole_lines' walk with the kernel BitsOf: the lines whole in data[pos, filled) into
// `lines`, as many as fit; gives how many, and moves pos past them.
template <ChunkKernel BitsOf>
[[gnu::always_inline]] inline std::size_t TakeWholeLines(const char* data, std::size_t& pos_io,
                                                         std::size_t filled,
                                                         std::span<std::string_view> lines) {
  std::size_t pos = pos_io;
  std::size_t base = pos & ~(kScanChunk - 1);
  std::uint64_t ends =
      LineEndsFrom<BitsOf>(data, base, filled) & (~std::uint64_t{0} << (pos - base));
  std::size_t taken = 0;
  while (taken < lines.size()) {
    while (ends == 0 && base + kScanChunk < filled) {
      base += kScanChunk;
      // The LF of a CR LF that ended the last stretch may lead this one.
      ends = pos > base
                 ? LineEndsFrom<BitsOf>(data, base, filled) & (~std::uint64_t{0} << (pos - base))
                 : LineEndsFrom<BitsOf>(data, base, filled);
    }
    if (ends == 0) {
      break;  // the rest of the piece is part of a line that runs on
    }
    const std::size_t end = base + static_cast<std::size_t>(std::countr_zero(ends));
    std::size_t next = end + 1;
    if (data[end] == '\r') {
      if (next == filled) {
        break;  // whether an LF follows is for the next piece to say
      }
      next += data[next] == '\n' ? 1 : 0;
    }
    lines[taken++] = std::string_view(data + pos, end - pos);
    pos = next;
    ends = pos - base < kScanChunk ? ends & (~std::uint64_t{0} << (pos - base)) : 0;
  }
  pos_io = pos;
  return taken;
}

#if defined(__x86_64__)
// The walk compiled for the wider vectors (and BMI's tzcnt), the kernel inlined into it.
__attribute__((target("avx2,bmi"))) std::size_t TakeWholeLinesAvx2(
    const char* data, std::size_t& pos, std::size_t filled, std::span<std::string_view> lines) {
  return TakeWholeLines<Avx2ChunkBits>(data, pos, filled, lines);
}
__attribute__((target("avx512f,avx512bw,bmi"))) std::size_t TakeWholeLinesAvx512(
    const char* data, std::size_t& pos, std::size_t filled, std::span<std::string_view> lines) {
  return TakeWholeLines<Avx512ChunkBits>(data, pos, filled, lines);
}
#endif

}  // namespace

// One tight loop over the piece, without a status and checks per line: the index build and
// --check take their lines this way, and read_line_view one line at a time. The piece is read
// in whole 64-byte stretches of the buffer (its length is a multiple of 64), the bits of bytes
// past what was read cleared.
std::size_t TextInputFile::take_whole_lines(std::span<std::string_view> lines) {
  static_assert(kPieceSize % kScanChunk == 0, "the line-end bits are taken 64 bytes at a time");
  if (pos_ >= filled_ || lines.empty()) {
    return 0;
  }
  static const ScanWidth kWidth = WidestScanWidth();
  std::size_t taken = 0;
  switch (kWidth) {
#if defined(__x86_64__)
    case ScanWidth::kAvx512:
      taken = TakeWholeLinesAvx512(buffer_.data(), pos_, filled_, lines);
      break;
    case ScanWidth::kAvx2:
      taken = TakeWholeLinesAvx2(buffer_.data(), pos_, filled_, lines);
      break;
#endif
    default:
      taken = TakeWholeLines<BaseChunkBits>(buffer_.data(), pos_, filled_, lines);
      break;
  }
  lines_passed_ += static_cast<int>(taken);
  return taken;
}

bool TextInputFile::skip_to_item(FileStatus& status) {
  for (;;) {
    int c = peek_byte();
    if (c < 0) {
      status = past_end();
      return false;
    }
    if (c == ' ') {
      skip_byte();
    } else if (IsLineEnd(c)) {
      take_line_end();
    } else {
      item_line_ = lines_passed_ + 1;
      item_.clear();
      return true;
    }
  }
}

void TextInputFile::finish_item() {
  while (peek_byte() == ' ') {
    skip_byte();
  }
  int c = peek_byte();
  if (c == ',') {
    skip_byte();
    item_ended_line_ = false;
  } else if (IsLineEnd(c)) {
    take_line_end();
    item_ended_line_ = true;
  } else {
    // The end of the file closes the line too; any other byte starts the next item.
    item_ended_line_ = c < 0;
  }
}

FileStatus TextInputFile::read_integer_item(int& value) {
  FileStatus status;
  if (!skip_to_item(status)) {
    return status;
  }
  for (int c = peek_byte(); c >= 0 && c != ' ' && c != ',' && !IsLineEnd(c); c = peek_byte()) {
    if (item_.size() == kMaxLineBytes) {
      return too_long(item_line_);
    }
    item_ += static_cast<char>(c);
    skip_byte();
  }
  finish_item();
  if (read_errno_ != 0) {
    return past_end();
  }
  if (!ParseInteger(item_, value)) {
    return FileStatus::Failure(error_number::kBadFileContent,
                               path_ + ", line " + std::to_string(item_line_) + ": \"" + item_ +
                                   "\" is not a whole number from " +
                                   std::to_string(kLowestInteger) + " to " +
                                   std::to_string(kHighestInteger));
  }
  return FileStatus::Ok();
}

FileStatus TextInputFile::read_text_item(std::string& text) {
  FileStatus status;
  if (!skip_to_item(status)) {
    return status;
  }
  for (int c = peek_byte(); c >= 0 && c != ',' && !IsLineEnd(c); c = peek_byte()) {
    if (item_.size() == kMaxLineBytes) {
      return too_long(item_line_);
    }
    item_ += static_cast<char>(c);
    skip_byte();
  }
  finish_item();
  if (read_errno_ != 0) {
    return past_end();
  }
  text = item_;
  return FileStatus::Ok();
}

}  // namespace tovmu
