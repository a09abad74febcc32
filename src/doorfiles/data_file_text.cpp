#include "doorfiles/data_file_text.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>

#include "files/text_input_file.h"

namespace tovmu {
namespace {

constexpr std::size_t kChunk = kScanChunk;

// A block that holds at least `usable` bytes from its first chunk boundary on (AlignedStart), so
// that no chunk the scan loads straddles two cache lines.
TextBlock NewBlock(std::size_t usable) {
  return {std::unique_ptr<char[]>(new char[usable + kChunk - 1]), usable + kChunk - 1};
}

// Where the scan of the line ends stands.
struct ScanPlace {
  std::size_t start;     // where the line being scanned begins
  std::size_t after_cr;  // just past the last CR that ended a line
  std::int64_t count;    // the lines so far
};

// Walks the line ends in `bits`, those of the chunk at `at`, for a chunk whose every line is
// plain: kept, not too long, and written over an earlier line of `lines`. Nearly every chunk is
// such, and nothing here calls out, so that the walk keeps its state in registers. Stops at the
// first line whose element holds a string of its own, leaving its bit and those after it in
// `bits` for the walk that frees the string.
[[gnu::always_inline]] inline void WalkPlainLineEnds(const char* bytes, std::size_t at,
                                                     std::uint64_t& bits, ScanPlace& place,
                                                     Line* lines) {
  for (; bits != 0; bits &= bits - 1) {
    const auto bit = static_cast<unsigned>(std::countr_zero(bits));
    const std::size_t end_at = at + bit;
    const bool cr = bytes[end_at] == '\r';
    if (!cr && end_at == place.after_cr) {
      place.start = end_at + 1;  // the LF of a CR LF whose CR ended the chunk before
      continue;
    }
    Line& line = lines[place.count + 1];
    if (line.owns_text()) [[unlikely]] {
      return;
    }
    line.view({bytes + place.start, end_at - place.start});
    ++place.count;
    place.start = end_at + 1;
    if (cr) {
      place.after_cr = end_at + 1;
      // The LF of a CR LF within the chunk is passed over with its CR, not walked to.
      if (((bits >> bit) & 2) != 0 && bytes[end_at + 1] == '\n') {
        bits &= bits - 1;
        place.start = end_at + 2;
      }
    }
  }
}

// Where the end-of-file mark stands in the chunk at `chunk`, which holds one; `bits`, its line
// ends, lose those after the mark, which are not the text's.
std::size_t CutAtMark(const char* chunk, std::uint64_t& bits) {
  const auto mark = static_cast<std::size_t>(
      static_cast<const char*>(std::memchr(chunk, kEndOfFileMark, kChunk)) - chunk);
  bits &= (std::uint64_t{1} << mark) - 1;
  return mark;
}

// Walks chunk after chunk from `at` on while each holds only plain lines, in a loop that calls
// nothing, so that its state and the compares' constants stay in registers. Returns where it
// stopped: `end`'s last whole chunk, or the first chunk it left, with its line ends not walked
// in `left`: a chunk with an end-of-file mark, a line that is not plain, or an earlier line
// with a string.
template <ChunkKernel BitsOf>
[[gnu::always_inline]] inline std::size_t WalkPlainChunks(const char* bytes, std::size_t at,
                                                          std::size_t end, std::int64_t plain_last,
                                                          ScanPlace& place, Line* lines,
                                                          ChunkBits& left) {
  for (; at + kChunk <= end; at += kChunk) {
    left = BitsOf(bytes + at);
    if (left.holds_mark || place.count + std::popcount(left.line_ends) > plain_last ||
        at + kChunk - place.start > kMaxLineBytes) [[unlikely]] {
      break;
    }
    WalkPlainLineEnds(bytes, at, left.line_ends, place, lines);
    if (left.line_ends != 0) [[unlikely]] {
      break;
    }
  }
  return at;
}

}  // namespace

DataFileText::DataFileText(int lines_in_place, LineStore reuse, ScanWidth width)
    : lines_in_place_(lines_in_place),
      // A width the processor lacks would stop the program at its first vector instruction.
      width_(HasScanWidth(width) ? width : WidestScanWidth()),
      block_(std::move(reuse.block.bytes)),
      capacity_(UsableBytes(block_.get(), reuse.block.capacity)),
      lines_(std::move(reuse.lines)) {
  if (lines_.empty()) {
    lines_.resize(1);
  }
  lines_[0].clear();
}

LineStore DataFileText::release() {
  lines_.resize(kept_elements());
  const std::size_t allocated = capacity_ + static_cast<std::size_t>(bytes() - block_.get());
  capacity_ = 0;
  LineStore store{{std::move(block_), allocated}, std::move(lines_)};
  lines_.assign(1, Line());
  past_start_ = past_end_ = 0;
  return store;
}

FileStatus DataFileText::read(int fd, std::uint64_t size, const std::string& path,
                              const std::function<void()>& step) {
  FileStatus status = read_text(fd, size, path, step);
  // The earlier file's lines the text did not reach go now.
  lines_.resize(kept_elements());
  return status;
}

FileStatus DataFileText::read_text(int fd, std::uint64_t size, const std::string& path,
                                   const std::function<void()>& step) {
  // One byte more than the file holds, so that the read which finds the end has room to find
  // that the file grew instead.
  const std::size_t needed = static_cast<std::size_t>(size) + 1;
  if (capacity_ < needed || capacity_ > 2 * needed + kDataFilePieceSize) {
    TextBlock block = NewBlock(needed);
    block_ = std::move(block.bytes);
    capacity_ = UsableBytes(block_.get(), block.capacity);
  }
  // Room for as many lines as the file has bytes, if it has fewer than the kept lines; more only
  // if it grows while it is read.
  lines_.reserve(1 + static_cast<std::size_t>(std::min<std::uint64_t>(
                         size + 1, static_cast<std::uint64_t>(lines_in_place_))));
  const auto too_long = [&] {
    return FileStatus::Failure(error_number::kLineTooLong,
                               path + ", line " + std::to_string(line_count_ + 1) +
                                   ": longer than " + std::to_string(kMaxLineBytes) +
                                   " bytes, the most a line may hold");
  };
  for (;;) {
    if (filled_ == capacity_) {
      grow();
    }
    if (step) {
      step();
    }
    ssize_t got = ::read(fd, bytes() + filled_, std::min(kDataFilePieceSize, capacity_ - filled_));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return FileStatus::Failure(ErrorNumberFromErrno(errno), "cannot read " + path);
    }
    filled_ += static_cast<std::size_t>(got);
    const bool file_end = got == 0;
    // Whole chunks as they come; the bytes short of a chunk wait for the next piece.
    const std::size_t scan_end = file_end ? filled_ : filled_ - (filled_ - scanned_) % kChunk;
    make_lines_ready(scan_end);
    if (!scan(scan_end)) {
      return too_long();
    }
    if (file_end || at_mark_) {
      break;
    }
  }
  // The text ends where the scan stopped; its last line needs no line end.
  if (start_ < scanned_ && !add_line(scanned_)) {
    return too_long();
  }
  return FileStatus::Ok();
}

void DataFileText::grow() {
  std::size_t larger = capacity_ + std::max(capacity_, kDataFilePieceSize);
  TextBlock block = NewBlock(larger);
  char* const moved = AlignedStart(block.bytes.get());
  std::memcpy(moved, bytes(), filled_);
  // The lines so far view the old block, empty ones included: each views its text at the same
  // place in the new. (Element 0 views nothing.)
  for (std::size_t k = 1; k < kept_elements(); ++k) {
    const std::string_view text = lines_[k].text();
    lines_[k].view({moved + (text.data() - bytes()), text.size()});
  }
  block_ = std::move(block.bytes);
  capacity_ = UsableBytes(block_.get(), block.capacity);
}

void DataFileText::make_lines_ready(std::size_t end) {
  // As many as the text so far has lines per byte (one in 32 bytes at first), and a chunk's
  // worth more; the lines beyond them, should there be more, are added one by one.
  const std::size_t bytes = end - scanned_;
  const std::size_t expected =
      scanned_ == 0 ? bytes / 32 : bytes * static_cast<std::size_t>(line_count_) / scanned_;
  const std::size_t ready = std::min(lines_.capacity(), kept_elements() + expected + kChunk);
  if (lines_.size() < ready) {
    lines_.resize(ready);
  }
}

template <ChunkKernel BitsOf>
[[gnu::always_inline]] inline bool DataFileText::scan_with(std::size_t end) {
  const char* bytes = this->bytes();
  // Kept in locals while the line ends are walked, so that it stays in registers; add_line (a
  // line too long, or past the kept ones) gets the object brought up to date.
  ScanPlace place{start_, after_cr_, line_count_};
  const std::int64_t in_place = lines_in_place_;
  // The lines there are to write over (see keep). The plain walk writes only these, through
  // this pointer; lines after them are added by keep, which may move the storage, but only once
  // no line is left for the plain walk.
  Line* const earlier = lines_.data();
  const std::size_t earlier_end = lines_.size();
  const auto line_end_at = [&](std::size_t at) {
    // Read first: a line past the kept ones may be moved down over this byte.
    const bool cr = bytes[at] == '\r';
    if (!cr && at == place.after_cr) {
      place.start = at + 1;  // the LF of a CR LF
      return true;
    }
    const std::size_t length = at - place.start;
    if (length <= kMaxLineBytes && place.count < in_place) {
      keep(static_cast<std::size_t>(++place.count), {bytes + place.start, length});
    } else {
      start_ = place.start;
      line_count_ = place.count;
      if (!add_line(at)) {
        return false;
      }
      place.count = line_count_;
    }
    if (cr) {
      place.after_cr = at + 1;
    }
    place.start = at + 1;
    return true;
  };
  // The last line a chunk may end and still be plain: kept, and written over an earlier line.
  const std::int64_t plain_last = std::min(in_place, static_cast<std::int64_t>(earlier_end) - 1);
  bool ok = true;
  bool marked = false;
  std::size_t at = scanned_;
  std::size_t text_end = end;
  while (at + kChunk <= end) {
    // The chunk the plain walk left, or what it left of it, goes through line_end_at.
    ChunkBits chunk;
    at = WalkPlainChunks<BitsOf>(bytes, at, end, plain_last, place, earlier, chunk);
    if (at + kChunk > end) {
      break;
    }
    std::uint64_t bits = chunk.line_ends;
    if (chunk.holds_mark) {
      text_end = at + CutAtMark(bytes + at, bits);
      marked = true;
    }
    for (; ok && bits != 0; bits &= bits - 1) {
      ok = line_end_at(at + static_cast<std::size_t>(std::countr_zero(bits)));
    }
    if (!ok || marked) {
      break;
    }
    at += kChunk;
  }
  // The bytes short of a chunk, at the end of the file, one by one.
  for (; ok && !marked && at < end; ++at) {
    if (bytes[at] == kEndOfFileMark) {
      text_end = at;
      marked = true;
    } else if (bytes[at] == '\r' || bytes[at] == '\n') {
      ok = line_end_at(at);
    }
  }
  start_ = place.start;
  after_cr_ = place.after_cr;
  line_count_ = place.count;
  scanned_ = marked ? text_end : at;
  at_mark_ = marked;
  return ok;
}

bool DataFileText::scan(std::size_t end) {
  switch (width_) {
#if defined(__x86_64__)
    case ScanWidth::kAvx512:
      return scan_avx512(end);
    case ScanWidth::kAvx2:
      return scan_avx2(end);
#endif
    case ScanWidth::kBytes:
      return scan_with<ByteChunkBits>(end);
    default:
      return scan_with<BaseChunkBits>(end);
  }
}

#if defined(__x86_64__)
// The whole walk is compiled for the vectors (and BMI's tzcnt), with scan_with inlined into it.
__attribute__((target("avx2,bmi"))) bool DataFileText::scan_avx2(std::size_t end) {
  return scan_with<Avx2ChunkBits>(end);
}
__attribute__((target("avx512f,avx512bw,bmi"))) bool DataFileText::scan_avx512(std::size_t end) {
  return scan_with<Avx512ChunkBits>(end);
}
#endif

bool DataFileText::add_line(std::size_t end) {
  const std::size_t length = end - start_;
  if (length > kMaxLineBytes) {
    return false;
  }
  ++line_count_;
  if (line_count_ <= lines_in_place_) {
    keep(static_cast<std::size_t>(line_count_), {bytes() + start_, length});
    return true;
  }
  // A line past the kept ones moves down over the line ends already passed; it never reaches a
  // byte that is still to be scanned, since every line end it lost was at least a byte.
  if (line_count_ == lines_in_place_ + 1) {
    past_start_ = past_end_ = start_;
  }
  if (past_end_ != start_) {
    std::memmove(bytes() + past_end_, bytes() + start_, length);
  }
  past_end_ += length;
  bytes()[past_end_++] = '\n';
  return true;
}

}  // namespace tovmu
