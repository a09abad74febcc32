#include "files/line_count.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "files/line_end_scan.h"
#include "files/owned_descriptor.h"

namespace tovmu {
namespace {

// The line ends of the bytes counted so far, by the kernel's rule (LineEndPositions): the CR
// of a chunk's last byte is counted at the next chunk's first position (the next piece's, if
// need be), and a CR as the last byte of the text is the one end lines() adds, as it adds a
// last line without an end.
struct LineEndTally {
  std::uint64_t ends = 0;
  std::uint64_t last_cr = 0;  // 1 when the last byte counted was a CR
  bool last_lf = false;       // the last byte counted was an LF
  bool any = false;
  bool marked = false;  // the text has ended at a mark

  std::uint64_t lines() const { return any ? ends + (last_lf ? 0 : 1) : 0; }

  // The chunk's first `length` bytes (1 .. 64) as the kernel saw them.
  void add(ChunkBits bits, const char* chunk, std::size_t length) {
    if (bits.holds_mark) {
      length = static_cast<std::size_t>(
          static_cast<const char*>(std::memchr(chunk, kEndOfFileMark, length)) - chunk);
      marked = true;
      if (length == 0) {
        return;
      }
    }
    const std::uint64_t in_text =
        length == kScanChunk ? ~std::uint64_t{0} : (std::uint64_t{1} << length) - 1;
    bits.line_ends &= in_text;
    bits.crs &= in_text;
    ends += static_cast<std::uint64_t>(std::popcount(LineEndPositions(bits, last_cr) & in_text));
    last_cr = (bits.crs >> (length - 1)) & 1;
    last_lf = (((bits.line_ends ^ bits.crs) >> (length - 1)) & 1) != 0;
    any = true;
  }
};

// Counts a piece, 64 bytes at a time. The bytes up to the first address that is a multiple of
// 64 (one at least, since the count form reads the byte before a chunk) go by the bits
// (BitsOf); then runs of up to kChunksPerCount chunks by the count form (ChunkCount), whose
// sums stay in vector registers and whose loads of the chunks themselves are aligned; a run
// with a mark, and the chunks after it, go by the bits again, chunk by chunk, so that the text
// ends where the mark is; the bytes short of a chunk at the piece's end go through a copy of
// them. False once the text has ended at a mark.
template <ChunkKernel BitsOf, typename ChunkCount>
[[gnu::always_inline]] inline bool CountPiece(LineEndTally& tally, const char* bytes,
                                              std::size_t length) {
  std::uint64_t ends = tally.ends;
  std::uint64_t last_cr = tally.last_cr;
  std::size_t at = 0;
  ChunkBits bits;
  const std::size_t head =
      kScanChunk - reinterpret_cast<std::uintptr_t>(bytes) % kScanChunk;  // 1 .. 64
  if (length >= head + kScanChunk) {
    bits = BitsOf(bytes);
    if (!bits.holds_mark) [[likely]] {
      const std::uint64_t in_head =
          head == kScanChunk ? ~std::uint64_t{0} : (std::uint64_t{1} << head) - 1;
      ends += static_cast<std::uint64_t>(std::popcount(LineEndPositions(bits, last_cr) & in_head));
      at = head;
    }
  }
  if (at != 0) {
    // Two counts a run, each taking every other chunk, so that their work overlaps.
    for (std::size_t run = 0; at + kScanChunk <= length; at += run * kScanChunk) {
      run = std::min((length - at) / kScanChunk, 2 * kChunksPerCount);
      ChunkCount even;
      ChunkCount odd;
      std::size_t k = 0;
      for (; k + 2 <= run; k += 2) {
        even.add(bytes + at + k * kScanChunk);
        odd.add(bytes + at + (k + 1) * kScanChunk);
      }
      if (k < run) {
        even.add(bytes + at + k * kScanChunk);
      }
      if (even.holds_mark() || odd.holds_mark()) [[unlikely]] {
        break;
      }
      ends += even.ends() + odd.ends();
    }
    last_cr = std::uint64_t{bytes[at - 1] == kCarriageReturn};
  }
  for (; at + kScanChunk <= length; at += kScanChunk) {
    bits = BitsOf(bytes + at);
    if (bits.holds_mark) [[unlikely]] {
      break;
    }
    ends += static_cast<std::uint64_t>(std::popcount(LineEndPositions(bits, last_cr)));
    last_cr = bits.crs >> (kScanChunk - 1);
  }
  if (at != 0) {
    tally.ends = ends;
    tally.last_cr = last_cr;
    tally.last_lf = bytes[at - 1] == kLineFeed;
    tally.any = true;
  }
  if (at + kScanChunk <= length) {
    tally.add(bits, bytes + at, kScanChunk);  // the chunk with the mark
  } else if (at < length) {
    char rest[kScanChunk] = {};
    std::memcpy(rest, bytes + at, std::min(length - at, kScanChunk));
    tally.add(BitsOf(rest), rest, length - at);
  }
  return !tally.marked;
}

#if defined(__x86_64__)
__attribute__((target("avx2,bmi,popcnt"))) bool CountPieceAvx2(LineEndTally& tally,
                                                               const char* bytes,
                                                               std::size_t length) {
  return CountPiece<Avx2ChunkBits, Avx2ChunkCount>(tally, bytes, length);
}
__attribute__((target("avx512f,avx512bw,bmi,popcnt"))) bool CountPieceAvx512(LineEndTally& tally,
                                                                             const char* bytes,
                                                                             std::size_t length) {
  return CountPiece<Avx512ChunkBits, Avx512ChunkCount>(tally, bytes, length);
}
#endif

// The piece counted at the widest width the processor has.
bool CountPieceAtWidest(LineEndTally& tally, const char* bytes, std::size_t length) {
  static const ScanWidth kWidth = WidestScanWidth();
  switch (kWidth) {
#if defined(__x86_64__)
    case ScanWidth::kAvx512:
      return CountPieceAvx512(tally, bytes, length);
    case ScanWidth::kAvx2:
      return CountPieceAvx2(tally, bytes, length);
#endif
    default:
      return CountPiece<BaseChunkBits, BaseChunkCount>(tally, bytes, length);
  }
}

// Counts the lines of an open file; -1 when it is not a regular file, a read fails or the count
// does not fit an int.
std::int64_t CountOpenFile(int fd, std::string& buffer) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    return -1;
  }
  LineEndTally tally;
  char* bytes = buffer.data();
  for (;;) {
    ssize_t got = ::read(fd, bytes, buffer.size());
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return -1;
    }
    if (got == 0 || !CountPieceAtWidest(tally, bytes, static_cast<std::size_t>(got))) {
      break;
    }
  }
  std::uint64_t lines = tally.lines();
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
  OwnedDescriptor fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.is_open()) {
    return -1;
  }
  std::int64_t lines = CountOpenFile(fd.get(), buffer);
  if (!fd.close()) {
    return -1;
  }
  return static_cast<int>(lines);
}

}  // namespace tovmu
