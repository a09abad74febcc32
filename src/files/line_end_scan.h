// The one scanning kernel of the line-end rule, in two forms. The bits form says which of 64
// bytes are CR or LF, which of them are CR, and whether an end-of-file mark (Ctrl-Z) lies among
// them: the text input, the line count and the data-file load all find their line ends with it,
// and what makes a line of those bits is theirs to say, since each walks the bits its own way.
// The count form counts the line ends of a run of chunks by the rule the line count walks the
// bits with (LineEndPositions), summing the compares in vector registers: a walk that wants
// only the number of ends is spared moving a mask out of the vectors for every chunk.
//
// The kernel comes in one form per vector width. Which widths the processor has is worked out
// once, at the first question (HasScanWidth, WidestScanWidth); a caller runs its walk at the
// widest, compiled for that width's instructions so that the kernel is inlined into it: a
// template of the walk over the kernel (a ChunkKernel, and for a count a ChunkCount type), and
// for each of the two widest a function with the target attribute "avx2,bmi" or
// "avx512f,avx512bw,bmi" that calls it. Every width gives the same bits and the same counts as
// the byte loops, ByteChunkBits and ByteChunkCount; the tests hold each to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tovmu {

// The bytes every form compares with. The DOS end-of-file mark ends a text wherever it stands.
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFileMark = 26;

// The bytes the kernel looks at in one call.
constexpr std::size_t kScanChunk = 64;

// What 64 bytes hold, bit k for the byte at k.
struct ChunkBits {
  std::uint64_t line_ends = 0;  // CR or LF
  std::uint64_t crs = 0;        // CR (a walk that needs only line_ends has this computed away)
  bool holds_mark = false;      // an end-of-file mark among the 64
};

// The rule the line count walks by, which needs no look ahead: a position ends a line when its
// byte is LF or the byte before it is CR. A CR LF is then one end (at the LF), a lone CR one (at
// the byte after it) and a lone LF one. `cr_before` is 1 when the byte before the chunk is a CR.
inline std::uint64_t LineEndPositions(ChunkBits bits, std::uint64_t cr_before) {
  return (bits.line_ends ^ bits.crs) | bits.crs << 1 | cr_before;
}

// The chunks a count form adds before its sums are read: its sums are kept one byte per lane,
// and a chunk adds at most one to a lane.
constexpr std::size_t kChunksPerCount = 255;

// The widths the kernel comes in, the narrowest first.
enum class ScanWidth { kBytes, kSse2, kAvx2, kAvx512 };

// A form of the kernel: it reads all 64 bytes from `at`, which the caller makes sure lie within
// its buffer.
using ChunkKernel = ChunkBits (*)(const char* at);

// The kernel a byte at a time: the rule as plainly as it can be written, and the form where the
// build has no vectors.
inline ChunkBits ByteChunkBits(const char* at) {
  ChunkBits bits;
  for (std::size_t k = 0; k < kScanChunk; ++k) {
    bits.line_ends |= std::uint64_t{at[k] == kCarriageReturn || at[k] == kLineFeed} << k;
    bits.crs |= std::uint64_t{at[k] == kCarriageReturn} << k;
    bits.holds_mark = bits.holds_mark || at[k] == kEndOfFileMark;
  }
  return bits;
}

// The count form a byte at a time. A ChunkCount type starts at no ends, add()s the chunks of a
// run one by one (at most kChunksPerCount of them), and then says how many positions of them
// end a line by LineEndPositions (ends) and whether a mark lies among them (holds_mark). add
// reads the 64 bytes from `at` and the byte before them, which the caller makes sure lie within
// its buffer.
class ByteChunkCount {
 public:
  void add(const char* at) {
    for (std::size_t k = 0; k < kScanChunk; ++k) {
      ends_ += std::uint64_t{at[k] == kLineFeed || at[k - 1] == kCarriageReturn};
      holds_mark_ = holds_mark_ || at[k] == kEndOfFileMark;
    }
  }
  std::uint64_t ends() const { return ends_; }
  bool holds_mark() const { return holds_mark_; }

 private:
  std::uint64_t ends_ = 0;
  bool holds_mark_ = false;
};

#if defined(__x86_64__)
// Sixteen bytes at a time; every x86-64 processor has SSE2.
inline ChunkBits Sse2ChunkBits(const char* at) {
  const __m128i cr = _mm_set1_epi8(kCarriageReturn);
  const __m128i lf = _mm_set1_epi8(kLineFeed);
  const __m128i mark = _mm_set1_epi8(kEndOfFileMark);
  ChunkBits bits;
  __m128i marks = _mm_setzero_si128();
  for (int k = 0; k < 4; ++k) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
    const __m128i crs = _mm_cmpeq_epi8(bytes, cr);
    const auto ends =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(crs, _mm_cmpeq_epi8(bytes, lf))));
    bits.line_ends |= std::uint64_t{ends} << (16 * k);
    bits.crs |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(crs))} << (16 * k);
    marks = _mm_or_si128(marks, _mm_cmpeq_epi8(bytes, mark));
  }
  bits.holds_mark = _mm_movemask_epi8(marks) != 0;
  return bits;
}

// The count form sixteen bytes at a time: a position's compare with LF and the compare of the
// byte before it (a second load, one byte lower) with CR, ORed, is -1 at a line end and is
// subtracted from a lane of bytes, one vector of lanes per sixteen bytes of a chunk.
class Sse2ChunkCount {
 public:
  void add(const char* at) {
    const __m128i cr = _mm_set1_epi8(kCarriageReturn);
    const __m128i lf = _mm_set1_epi8(kLineFeed);
    const __m128i mark = _mm_set1_epi8(kEndOfFileMark);
    for (std::size_t k = 0; k < kLanes; ++k) {
      const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
      const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k - 1));
      ends_[k] =
          _mm_sub_epi8(ends_[k], _mm_or_si128(_mm_cmpeq_epi8(now, lf), _mm_cmpeq_epi8(before, cr)));
      marks_ = _mm_or_si128(marks_, _mm_cmpeq_epi8(now, mark));
    }
  }
  std::uint64_t ends() const {
    std::uint64_t total = 0;
    for (const __m128i& lanes : ends_) {
      const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
      total += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
               static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
    return total;
  }
  bool holds_mark() const { return _mm_movemask_epi8(marks_) != 0; }

 private:
  static constexpr std::size_t kLanes = kScanChunk / 16;
  __m128i ends_[kLanes] = {};
  __m128i marks_ = {};
};

// Thirty-two bytes at a time: half the compares and masks. Only where HasScanWidth(kAvx2).
__attribute__((target("avx2"))) inline ChunkBits Avx2ChunkBits(const char* at) {
  const __m256i cr = _mm256_set1_epi8(kCarriageReturn);
  const __m256i lf = _mm256_set1_epi8(kLineFeed);
  const __m256i mark = _mm256_set1_epi8(kEndOfFileMark);
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
  const auto mask = [](__m256i compared) __attribute__((target("avx2"))) {
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(compared))};
  };
  const __m256i low_crs = _mm256_cmpeq_epi8(low, cr);
  const __m256i high_crs = _mm256_cmpeq_epi8(high, cr);
  const __m256i marks =
      _mm256_or_si256(_mm256_cmpeq_epi8(low, mark), _mm256_cmpeq_epi8(high, mark));
  ChunkBits bits;
  bits.line_ends = mask(_mm256_or_si256(low_crs, _mm256_cmpeq_epi8(low, lf))) |
                   mask(_mm256_or_si256(high_crs, _mm256_cmpeq_epi8(high, lf))) << 32;
  bits.crs = mask(low_crs) | mask(high_crs) << 32;
  bits.holds_mark = _mm256_testz_si256(marks, marks) == 0;
  return bits;
}

// The count form thirty-two bytes at a time, as Sse2ChunkCount. Only where HasScanWidth(kAvx2).
class Avx2ChunkCount {
 public:
  __attribute__((target("avx2"))) void add(const char* at) {
    const __m256i cr = _mm256_set1_epi8(kCarriageReturn);
    const __m256i lf = _mm256_set1_epi8(kLineFeed);
    const __m256i mark = _mm256_set1_epi8(kEndOfFileMark);
    for (std::size_t k = 0; k < kLanes; ++k) {
      const __m256i now = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * k));
      const __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * k - 1));
      ends_[k] = _mm256_sub_epi8(
          ends_[k], _mm256_or_si256(_mm256_cmpeq_epi8(now, lf), _mm256_cmpeq_epi8(before, cr)));
      marks_ = _mm256_or_si256(marks_, _mm256_cmpeq_epi8(now, mark));
    }
  }
  __attribute__((target("avx2"))) std::uint64_t ends() const {
    const __m256i sums = _mm256_add_epi64(_mm256_sad_epu8(ends_[0], _mm256_setzero_si256()),
                                          _mm256_sad_epu8(ends_[1], _mm256_setzero_si256()));
    return static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 0)) +
           static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 1)) +
           static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 2)) +
           static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 3));
  }
  __attribute__((target("avx2"))) bool holds_mark() const {
    return _mm256_testz_si256(marks_, marks_) == 0;
  }

 private:
  static constexpr std::size_t kLanes = kScanChunk / 32;
  __m256i ends_[kLanes] = {};
  __m256i marks_ = {};
};

// One load, and compares that give the bits themselves. Only where HasScanWidth(kAvx512).
__attribute__((target("avx512f,avx512bw"))) inline ChunkBits Avx512ChunkBits(const char* at) {
  const __m512i bytes = _mm512_loadu_si512(at);
  const __mmask64 crs = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(kCarriageReturn));
  const __mmask64 lfs = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(kLineFeed));
  const __mmask64 marks = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(kEndOfFileMark));
  return {crs | lfs, crs, marks != 0};
}

// The count form in one step of 64 bytes. AVX-512's compares give masks, not vectors, so a
// position is found to end a line where no bit is left of its byte XOR LF or of the byte before
// it XOR CR: the lesser of the two is zero there, and 1 less that lesser one (saturating) is
// the position's count. A mark is where the running least of the bytes XOR the mark reaches
// zero. Only where HasScanWidth(kAvx512).
class Avx512ChunkCount {
 public:
  __attribute__((target("avx512f,avx512bw"))) void add(const char* at) {
    const __m512i now = _mm512_loadu_si512(at);
    const __m512i before = _mm512_loadu_si512(at - 1);
    const __m512i apart =
        _mm512_min_epu8(_mm512_xor_si512(now, _mm512_set1_epi8(kLineFeed)),
                        _mm512_xor_si512(before, _mm512_set1_epi8(kCarriageReturn)));
    ends_ = _mm512_add_epi8(ends_, _mm512_subs_epu8(_mm512_set1_epi8(1), apart));
    least_ = _mm512_min_epu8(least_, _mm512_xor_si512(now, _mm512_set1_epi8(kEndOfFileMark)));
  }
  __attribute__((target("avx512f,avx512bw"))) std::uint64_t ends() const {
    // Summed through memory: GCC 12's _mm512_reduce_add_epi64 trips its own uninitialized-use
    // warning.
    alignas(64) std::uint64_t lanes[8];
    _mm512_store_si512(lanes, _mm512_sad_epu8(ends_, _mm512_setzero_si512()));
    std::uint64_t total = 0;
    for (std::uint64_t lane : lanes) {
      total += lane;
    }
    return total;
  }
  __attribute__((target("avx512f,avx512bw"))) bool holds_mark() const {
    return _mm512_cmpeq_epi8_mask(least_, _mm512_setzero_si512()) != 0;
  }

 private:
  __m512i ends_ = {};
  // The least of the bytes XOR the mark: all bits set until a byte is seen.
  __m512i least_ = {-1, -1, -1, -1, -1, -1, -1, -1};
};

// The width every processor the build runs on has.
constexpr ScanWidth kBaseScanWidth = ScanWidth::kSse2;
inline ChunkBits BaseChunkBits(const char* at) {
  return Sse2ChunkBits(at);
}
using BaseChunkCount = Sse2ChunkCount;
#else
constexpr ScanWidth kBaseScanWidth = ScanWidth::kBytes;
inline ChunkBits BaseChunkBits(const char* at) {
  return ByteChunkBits(at);
}
using BaseChunkCount = ByteChunkCount;
#endif

// Whether this build and processor can run the kernel at `width`. The two widest need BMI as
// well, since the walks compiled for them count bits with its instructions.
bool HasScanWidth(ScanWidth width);
// The widths this build and processor can run, the narrowest first.
std::span<const ScanWidth> AvailableScanWidths();
// The widest of them: the one the reader, the load and the line count run at.
ScanWidth WidestScanWidth();
// "bytes", "SSE2", "AVX2", "AVX-512": for the tests' and the benches' messages.
const char* ScanWidthName(ScanWidth width);

// The kernel at `width`, chosen at each call: for the tests, which hold every width to the byte
// loop. A width the processor lacks gives the byte loop's bits. Too slow for a walk.
ChunkBits ChunkBitsAt(ScanWidth width, const char* at);

// What the count form at `width` says of the `chunks` chunks from `at` (at most
// kChunksPerCount; the byte before `at` is read too), chosen at each call, for the tests. A
// width the processor lacks gives the byte loop's count.
struct ChunkCountResult {
  std::uint64_t ends = 0;
  bool holds_mark = false;
};
ChunkCountResult ChunkCountAt(ScanWidth width, const char* at, std::size_t chunks);

}  // namespace tovmu
