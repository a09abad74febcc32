#include "support/line_count.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__) && defined(__x86_64__)
#define TOVMU_SCAN_SSE2 1
#include <immintrin.h>
#endif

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

// A CR ends a line; an LF ends one unless it completes a CR LF.
std::uint8_t IsLineEnd(unsigned char byte, unsigned char before) {
  return static_cast<std::uint8_t>((byte == kCr) | ((byte == kLf) & (before != kCr)));
}

// The line ends in bytes[1] .. bytes[length - 1], each judged with the byte before it (bytes[0]
// is looked at only as that byte); and whether an end-of-file mark is among them.
struct Scan {
  std::uint64_t ends = 0;
  bool mark = false;
};

#if defined(TOVMU_SCAN_SSE2)
// Bytes a block holds at most: its line ends are summed in one byte per vector lane, so a
// block is at most 255 vectors.
constexpr std::size_t kBlock = 255 * 16;

// Sixteen bytes at a time, each compared with the byte before it by a second load one byte
// earlier: the piece is read once, from the cache the read has just filled. The mark is looked
// for in the same pass; a stretch that holds one is counted again up to it by the caller.
Scan ScanBytes(const unsigned char* bytes, std::size_t length) {
  Scan scan;
  std::size_t k = 1;
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCr));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(kLf));
  const __m128i eof = _mm_set1_epi8(static_cast<char>(kEndOfFileMark));
  __m128i marks = _mm_setzero_si128();
  while (k + 16 <= length) {
    const std::size_t block_end = std::min(length, k + kBlock);
    __m128i in_block = _mm_setzero_si128();
    for (; k + 16 <= block_end; k += 16) {
      __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k));
      __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k - 1));
      __m128i ends =
          _mm_or_si128(_mm_cmpeq_epi8(now, cr),
                       _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), _mm_cmpeq_epi8(now, lf)));
      in_block = _mm_sub_epi8(in_block, ends);  // a line end compares as -1
      marks = _mm_or_si128(marks, _mm_cmpeq_epi8(now, eof));
    }
    __m128i sums = _mm_sad_epu8(in_block, _mm_setzero_si128());
    scan.ends += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
                 static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
  scan.mark = _mm_movemask_epi8(marks) != 0;
  for (; k < length; ++k) {
    scan.ends += IsLineEnd(bytes[k], bytes[k - 1]);
    scan.mark = scan.mark || bytes[k] == kEndOfFileMark;
  }
  return scan;
}

#if defined(__GNUC__)
#define TOVMU_SCAN_AVX2 1
// The same as ScanBytes, 32 bytes at a time, for processors with AVX2 (chosen at run time):
// the 64 KiB piece the read has just put in the cache is then scanned in about half the time.
__attribute__((target("avx2"))) Scan ScanBytesAvx2(const unsigned char* bytes, std::size_t length) {
  constexpr std::size_t kWideBlock = 255 * 32;
  Scan scan;
  std::size_t k = 1;
  const __m256i cr = _mm256_set1_epi8(static_cast<char>(kCr));
  const __m256i lf = _mm256_set1_epi8(static_cast<char>(kLf));
  const __m256i eof = _mm256_set1_epi8(static_cast<char>(kEndOfFileMark));
  __m256i marks = _mm256_setzero_si256();
  while (k + 32 <= length) {
    const std::size_t block_end = std::min(length, k + kWideBlock);
    __m256i in_block = _mm256_setzero_si256();
    for (; k + 32 <= block_end; k += 32) {
      __m256i now = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + k));
      __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + k - 1));
      __m256i ends = _mm256_or_si256(
          _mm256_cmpeq_epi8(now, cr),
          _mm256_andnot_si256(_mm256_cmpeq_epi8(before, cr), _mm256_cmpeq_epi8(now, lf)));
      in_block = _mm256_sub_epi8(in_block, ends);
      marks = _mm256_or_si256(marks, _mm256_cmpeq_epi8(now, eof));
    }
    __m256i sums = _mm256_sad_epu8(in_block, _mm256_setzero_si256());
    scan.ends += static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 0)) +
                 static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 1)) +
                 static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 2)) +
                 static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 3));
  }
  scan.mark = _mm256_movemask_epi8(marks) != 0;
  // The rest (under 32 bytes) as the narrow scan does it, from the byte before it on.
  Scan rest = ScanBytes(bytes + k - 1, length - (k - 1));
  scan.ends += rest.ends;
  scan.mark = scan.mark || rest.mark;
  return scan;
}

#endif
#else
Scan ScanBytes(const unsigned char* bytes, std::size_t length) {
  Scan scan;
  for (std::size_t k = 1; k < length; ++k) {
    scan.ends += IsLineEnd(bytes[k], bytes[k - 1]);
    scan.mark = scan.mark || bytes[k] == kEndOfFileMark;
  }
  return scan;
}
#endif

// The widest scan the processor has.
Scan ScanPiece(const unsigned char* bytes, std::size_t length) {
#if defined(TOVMU_SCAN_AVX2)
  static const bool kHasAvx2 = __builtin_cpu_supports("avx2");
  if (kHasAvx2) {
    return ScanBytesAvx2(bytes, length);
  }
#endif
  return ScanBytes(bytes, length);
}

// Line ends seen so far in the pieces of a file. A CR LF may be split between two pieces, so
// the last byte of one piece decides whether an LF at the start of the next ends a line.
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
    Scan scan = ScanPiece(bytes, length);
    const bool marked = scan.mark;
    if (marked) {
      // Rare: only the bytes before the mark count.
      length = static_cast<std::size_t>(
          static_cast<const unsigned char*>(std::memchr(bytes, kEndOfFileMark, length)) - bytes);
      scan = ScanPiece(bytes, length);
    }
    ends_ += IsLineEnd(bytes[0], last_) + scan.ends;
    last_ = bytes[length - 1];
    any_ = true;
    return !marked;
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
