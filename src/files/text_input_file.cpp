// Sequential reading of text files in large pieces: lines and comma-separated items. The line
// end rule lives in take_line_end; writing text files is replacement_file.cpp's business.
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

TextInputFile::~TextInputFile() {
  close();
}

TextInputFile::TextInputFile(TextInputFile&& other) noexcept {
  *this = std::move(other);
}

TextInputFile& TextInputFile::operator=(TextInputFile&& other) noexcept {
  if (this == &other) {
    return *this;
  }
  close();
  fd_ = std::exchange(other.fd_, -1);
  path_ = std::move(other.path_);
  length_ = other.length_;
  identity_ = other.identity_;
  owner_ = other.owner_;
  lines_passed_ = other.lines_passed_;
  buffer_ = std::move(other.buffer_);
  pos_ = other.pos_;
  filled_ = std::exchange(other.filled_, 0);
  next_lf_ = other.next_lf_;
  eof_ = other.eof_;
  read_errno_ = other.read_errno_;
  step_ = std::move(other.step_);
  spanning_line_ = std::move(other.spanning_line_);
  item_ = std::move(other.item_);
  item_line_ = other.item_line_;
  item_ended_line_ = other.item_ended_line_;
  return *this;
}

FileStatus TextInputFile::open(std::string_view name) {
  close();
  int fd = -1;
  struct stat info {};
  FileStatus opened = OpenTrustedForReading(name, fd, path_, info);
  if (!opened.ok()) {
    return opened;
  }
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  fd_ = fd;
  length_ = static_cast<std::uint64_t>(info.st_size);
  identity_ = IdentityOfOpenFile(fd).value_or(FileIdentity{});
  owner_ = info.st_uid;
  lines_passed_ = 0;
  buffer_.resize(kPieceSize);
  pos_ = 0;
  filled_ = 0;
  next_lf_ = kUnknown;
  eof_ = false;
  read_errno_ = 0;
  item_.clear();
  item_line_ = 0;
  item_ended_line_ = false;
  return FileStatus::Ok();
}

void TextInputFile::close() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  pos_ = 0;
  filled_ = 0;
  eof_ = true;
}

bool TextInputFile::fill() {
  if (eof_ || fd_ < 0) {
    return false;
  }
  if (step_) {
    step_();
  }
  for (;;) {
    ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
    if (got > 0) {
      pos_ = 0;
      filled_ = static_cast<std::size_t>(got);
      next_lf_ = kUnknown;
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

// memchr is far faster than a byte loop; the first CR is searched only up to the first LF,
// so a file of CR LF lines costs two short searches a line, and a file of lone CRs is not
// searched to the end of the piece for an LF that never comes more than once per piece.
std::size_t TextInputFile::line_end_from_pos() {
  const char* data = buffer_.data();
  if (next_lf_ < pos_ || next_lf_ > filled_) {
    const void* lf = std::memchr(data + pos_, '\n', filled_ - pos_);
    next_lf_ =
        lf == nullptr ? filled_ : static_cast<std::size_t>(static_cast<const char*>(lf) - data);
  }
  const void* cr = std::memchr(data + pos_, '\r', next_lf_ - pos_);
  return cr == nullptr ? next_lf_ : static_cast<std::size_t>(static_cast<const char*>(cr) - data);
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
  line.clear();
  if (peek_byte() < 0) {
    return past_end();
  }
  for (;;) {
    std::size_t end = line_end_from_pos();
    if (line.size() + (end - pos_) > kMaxLineBytes) {
      line.clear();
      return too_long(lines_passed_ + 1);
    }
    line.append(buffer_.data() + pos_, end - pos_);
    pos_ = end;
    if (end + 1 < filled_ && buffer_[end] == '\r' && buffer_[end + 1] == '\n') {
      pos_ = end + 2;  // the usual CR LF, both bytes in this piece
      ++lines_passed_;
      return FileStatus::Ok();
    }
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

// One scan for the first CR or LF; a line whose end (both bytes of a CR LF, or a CR known not
// to be followed by LF) lies in this piece is given where it stands. Anything else, a line
// that runs into the next piece or a CR as the piece's last byte, goes the way of read_line.
FileStatus TextInputFile::read_line_view(std::string_view& line) {
  const char* start = buffer_.data() + pos_;
  const char* piece_end = buffer_.data() + filled_;
  const char* end = FindLineEnd(start, piece_end);
  if (end + 1 < piece_end || (end != piece_end && *end == '\n')) {
    line = std::string_view(start, static_cast<std::size_t>(end - start));
    std::size_t ending = *end == '\r' && end[1] == '\n' ? 2 : 1;
    pos_ = static_cast<std::size_t>(end - buffer_.data()) + ending;
    ++lines_passed_;
    return FileStatus::Ok();
  }
  FileStatus read = read_line(spanning_line_);
  line = spanning_line_;
  return read;
}

// One tight loop over the piece, without read_line_view's status and checks per line: the
// index build and --check take their lines this way. The line ends are found 64 bytes at a
// time as bits; the piece is read in whole 64-byte stretches of the buffer (its length is a
// multiple of 64), the bits of bytes past what was read cleared.
std::size_t TextInputFile::take_whole_lines(std::span<std::string_view> lines) {
  static_assert(kPieceSize % 64 == 0, "the line-end bits are taken 64 bytes at a time");
  std::size_t pos = pos_;
  const std::size_t filled = filled_;
  if (pos >= filled || lines.empty()) {
    return 0;
  }
  const char* data = buffer_.data();
  auto bits_at = [data, filled](std::size_t base) {
    std::uint64_t bits = LineEndBits(data + base);
    return filled - base >= 64 ? bits : bits & ((std::uint64_t{1} << (filled - base)) - 1);
  };
  std::size_t base = pos & ~std::size_t{63};
  std::uint64_t ends = bits_at(base) & (~std::uint64_t{0} << (pos - base));
  std::size_t taken = 0;
  while (taken < lines.size()) {
    while (ends == 0 && base + 64 < filled) {
      base += 64;
      // The LF of a CR LF that ended the last stretch may lead this one.
      ends = pos > base ? bits_at(base) & (~std::uint64_t{0} << (pos - base)) : bits_at(base);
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
    ends = pos - base < 64 ? ends & (~std::uint64_t{0} << (pos - base)) : 0;
  }
  pos_ = pos;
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
