// The one scanning kernel of the line-end rule: which of 64 bytes are CR or LF, which of them
// are CR, and whether an end-of-file mark (Ctrl-Z) lies among them. The text input, the line
// count and the data-file load all find their line ends with it; what makes a line of those
// bits (a CR LF is one line end, a lone CR or LF one each, the text ends at the mark) is theirs
// to say, since each walks the bits its own way.
//
// The kernel comes in one form per vector width. Which widths the processor has is worked out
// once, at the first question (HasScanWidth, WidestScanWidth); a caller runs its walk at the
// widest, compiled for that width's instructions so that the kernel is inlined into it: a
// template of the walk over the kernel (a ChunkKernel), and for each of the two widest a
// function with the target attribute "avx2,bmi" or "avx512f,avx512bw,bmi" that calls it. Every
// width gives the same bits as the byte loop, ByteChunkBits; the tests hold each to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace tovmu {

// The DOS end-of-file mark, which ends a text wherever it stands.
constexpr char kEndOfFileMark = 26;

// The bytes the kernel looks at in one call.
constexpr std::size_t kScanChunk = 64;

// What 64 bytes hold, bit k for the byte at k.
struct ChunkBits {
  std::uint64_t line_ends = 0;  // CR or LF
  std::uint64_t crs = 0;        // CR (a walk that needs only line_ends has this computed away)
  bool holds_mark = false;      // an end-of-file mark among the 64
};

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
    bits.line_ends |= std::uint64_t{at[k] == '\r' || at[k] == '\n'} << k;
    bits.crs |= std::uint64_t{at[k] == '\r'} << k;
    bits.holds_mark = bits.holds_mark || at[k] == kEndOfFileMark;
  }
  return bits;
}

#if defined(__x86_64__)
// Sixteen bytes at a time; every x86-64 processor has SSE2.
inline ChunkBits Sse2ChunkBits(const char* at) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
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

// Thirty-two bytes at a time: half the compares and masks. Only where HasScanWidth(kAvx2).
__attribute__((target("avx2"))) inline ChunkBits Avx2ChunkBits(const char* at) {
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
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

// One load, and compares that give the bits themselves. Only where HasScanWidth(kAvx512).
__attribute__((target("avx512f,avx512bw"))) inline ChunkBits Avx512ChunkBits(const char* at) {
  const __m512i bytes = _mm512_loadu_si512(at);
  const __mmask64 crs = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\r'));
  const __mmask64 lfs = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n'));
  const __mmask64 marks = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(kEndOfFileMark));
  return {crs | lfs, crs, marks != 0};
}

// The width every processor the build runs on has.
constexpr ScanWidth kBaseScanWidth = ScanWidth::kSse2;
inline ChunkBits BaseChunkBits(const char* at) {
  return Sse2ChunkBits(at);
}
#else
constexpr ScanWidth kBaseScanWidth = ScanWidth::kBytes;
inline ChunkBits BaseChunkBits(const char* at) {
  return ByteChunkBits(at);
}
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

}  // namespace tovmu
