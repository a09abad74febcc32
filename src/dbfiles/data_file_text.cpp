#include "dbfiles/data_file_text.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

#include "dbfiles/line_end_bits.h"
#include "shell/text_input_file.h"

namespace tovmu {
namespace {

constexpr char kEndOfFileMark = 26;
// Pieces small enough to stay in the core's cache between the read and the scan, large enough
// that a data file of a few megabytes takes a handful of read calls.
constexpr std::size_t kPieceSize = 256 * 1024;
constexpr std::size_t kChunk = kLineEndChunk;

// Appends the place of every set bit, `base` + its number, to `out` at `count`. Most chunks of a
// data file hold one line end or none, so four places are written whatever the bits, and the
// loop runs only for a chunk of more: a branch on each chunk's number of line ends guessed
// wrong about as often as it guessed right. (No popcount: the machines the program is built
// for need not have the instruction, and the library's routine costs more than this.)
void AppendBitPlaces(std::uint64_t bits, std::uint32_t base, std::uint32_t* out,
                     std::size_t& count) {
  std::uint32_t* next = out + count;
  for (int k = 0; k < 4; ++k) {
    next[k] = base + static_cast<std::uint32_t>(std::countr_zero(bits));
    count += bits != 0 ? 1 : 0;
    bits &= bits - 1;
  }
  for (next += 4; bits != 0; bits &= bits - 1) {
    *next++ = base + static_cast<std::uint32_t>(std::countr_zero(bits));
    ++count;
  }
}

}  // namespace

FileStatus DataFileText::read(int fd, std::uint64_t size, const std::string& path,
                              const std::function<void()>& step) {
  // One byte more than the file holds, so that the read which finds the end has room to find
  // that the file grew instead.
  capacity_ = static_cast<std::size_t>(size) + 1;
  block_.reset(new char[capacity_]);
  spans_.reserve(static_cast<std::size_t>(
      std::min<std::uint64_t>(size + 1, static_cast<std::uint64_t>(lines_in_place_))));
  std::size_t text_end = 0;
  for (;;) {
    if (filled_ == capacity_) {
      grow();
    }
    if (step) {
      step();
    }
    ssize_t got = ::read(fd, block_.get() + filled_, std::min(kPieceSize, capacity_ - filled_));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return FileStatus::Failure(ErrorNumberFromErrno(errno), "cannot read " + path);
    }
    const std::size_t from = filled_;
    filled_ += static_cast<std::size_t>(got);
    const void* mark = std::memchr(block_.get() + from, kEndOfFileMark, filled_ - from);
    text_end = mark == nullptr
                   ? filled_
                   : static_cast<std::size_t>(static_cast<const char*>(mark) - block_.get());
    const bool at_end = got == 0 || mark != nullptr;
    available_ = text_end;
    // Whole chunks as they come, short of the last byte read, which may be a CR whose LF is
    // still to come; the rest waits for the next piece, or is taken byte by byte at the end.
    if (!(at_end ? scan_chunks(text_end) && scan_rest(text_end) : scan_chunks(text_end - 1))) {
      return FileStatus::Failure(error_number::kLineTooLong,
                                 path + ", line " + std::to_string(line_count_ + 1) +
                                     ": longer than " + std::to_string(kMaxLineBytes) +
                                     " bytes, the most a line may hold");
    }
    if (at_end) {
      break;
    }
  }
  // The last line of a file needs no line end.
  if (start_ < text_end && !add_line(text_end)) {
    return FileStatus::Failure(error_number::kLineTooLong,
                               path + ", line " + std::to_string(line_count_ + 1) +
                                   ": longer than " + std::to_string(kMaxLineBytes) +
                                   " bytes, the most a line may hold");
  }
  return FileStatus::Ok();
}

void DataFileText::grow() {
  std::size_t larger = capacity_ + std::max(capacity_, kPieceSize);
  std::unique_ptr<char[]> block(new char[larger]);
  std::memcpy(block.get(), block_.get(), filled_);
  block_ = std::move(block);
  capacity_ = larger;
}

// The byte after a CR has been read, and no line end's byte has been overwritten yet: the lines
// past the kept ones are moved down only over bytes already taken. A kept line of a usual
// length is taken here, in the scan's loop; the rest in add_line.
[[gnu::always_inline]] inline bool DataFileText::take_line_end(std::size_t at) {
  const bool cr_lf = block_[at] == '\r' && at + 1 < available_ && block_[at + 1] == '\n';
  const std::size_t length = at - start_;
  if (length <= kMaxLineBytes && line_count_ < lines_in_place_ &&
      spans_.size() < spans_.capacity()) {
    spans_.push_back({start_, length});
    ++line_count_;
  } else if (!add_line(at)) {
    return false;
  }
  start_ = at + 1 + (cr_lf ? 1 : 0);
  return true;
}

bool DataFileText::scan_chunks(std::size_t end) {
  static const LineEndSearch search = ChooseLineEndSearch();
  const char* bytes = block_.get();
  // The bits of a group of chunks are found first, then the places of the line ends, then the
  // lines are taken, so that each loop runs without the others' work in between.
  constexpr std::size_t kGroupChunks = 64;
  constexpr std::size_t kGroup = kGroupChunks * kChunk;
  LineEndBits bits[kGroupChunks];
  std::uint32_t ends[kGroup + 4];
  while (scanned_ + kChunk <= end) {
    const std::size_t base = scanned_;
    const std::size_t chunks = std::min(end - base, kGroup) / kChunk;
    search(bytes + base, std::span(bits, chunks));
    std::size_t count = 0;
    for (std::size_t k = 0; k < chunks; ++k) {
      // A CR ends a line; an LF does unless a CR stands just before it.
      const std::uint64_t line_ends =
          bits[k].cr | (bits[k].lf & ~((bits[k].cr << 1) | static_cast<std::uint64_t>(after_cr_)));
      after_cr_ = (bits[k].cr >> 63) != 0;
      AppendBitPlaces(line_ends, static_cast<std::uint32_t>(k * kChunk), ends, count);
    }
    scanned_ = base + chunks * kChunk;
    for (std::size_t k = 0; k < count; ++k) {
      if (!take_line_end(base + ends[k])) {
        return false;
      }
    }
  }
  return true;
}

bool DataFileText::scan_rest(std::size_t end) {
  for (; scanned_ < end; ++scanned_) {
    const char byte = block_[scanned_];
    if ((byte == '\r' || (byte == '\n' && !after_cr_)) && !take_line_end(scanned_)) {
      return false;
    }
    after_cr_ = byte == '\r';
  }
  return true;
}

bool DataFileText::add_line(std::size_t end) {
  const std::size_t length = end - start_;
  if (length > kMaxLineBytes) {
    return false;
  }
  ++line_count_;
  if (line_count_ <= lines_in_place_) {
    spans_.push_back({start_, length});
    return true;
  }
  // A line past the kept ones moves down over the line ends already passed; it never reaches a
  // byte that is still to be scanned, since every line end it lost was at least a byte.
  if (line_count_ == lines_in_place_ + 1) {
    past_start_ = past_end_ = start_;
  }
  if (past_end_ != start_) {
    std::memmove(block_.get() + past_end_, block_.get() + start_, length);
  }
  past_end_ += length;
  block_[past_end_++] = '\n';
  return true;
}

}  // namespace tovmu
