// The search for the next line-end byte (CR or LF) in a run of bytes, sixteen bytes at a time
// where the processor has SSE2, eight at a time otherwise. One search finds either byte, so a
// line costs one short scan whatever its line end is; which bytes end a line and how CR LF
// pairs up is text_input_file.cpp's rule. And the line ends and end-of-file marks of 64 bytes
// at a time, for the data-file load's scan.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tovmu {

// The first CR or LF in [from, to), or `to` when there is none.
inline const char* FindLineEnd(const char* from, const char* to) {
  const char* at = from;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; to - at >= 16; at += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    int found =
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf)));
    if (found != 0) {
      return at + std::countr_zero(static_cast<unsigned>(found));
    }
  }
#else
  // A byte equal to c makes (x ^ c) zero; the lowest flagged byte of the zero-byte test is
  // exact (a false flag can only follow a true one), and so is the lower of the two.
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  for (; to - at >= 8; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    std::uint64_t x = word ^ (kOnes * '\r');
    std::uint64_t y = word ^ (kOnes * '\n');
    std::uint64_t found = (((x - kOnes) & ~x) | ((y - kOnes) & ~y)) & kHighBits;
    if (found != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return at + std::countr_zero(found) / 8;
      }
      break;  // the byte loop below finds it in the right order
    }
  }
#endif
  for (; at != to; ++at) {
    if (*at == '\r' || *at == '\n') {
      return at;
    }
  }
  return to;
}

// The CR and LF bytes among the 64 bytes from `at` on, as bits (bit k for at[k]). All 64 bytes
// are read: the caller makes sure they lie within its buffer.
inline std::uint64_t LineEndBits(const char* at) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  std::uint64_t bits = 0;
  for (int k = 0; k < 4; ++k) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
    auto found = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
    bits |= static_cast<std::uint64_t>(found) << (16 * k);
  }
  return bits;
#else
  std::uint64_t bits = 0;
  for (int k = 0; k < 64; ++k) {
    bits |= static_cast<std::uint64_t>(at[k] == '\r' || at[k] == '\n') << k;
  }
  return bits;
#endif
}

// The DOS end-of-file mark, which ends a text wherever it stands.
constexpr char kEndOfFileMark = 26;

// The line ends among 64 bytes (as LineEndBits gives them), and whether an end-of-file mark lies
// among them: the data-file load's scan finds both in the one pass over the bytes.
struct ChunkBits {
  std::uint64_t line_ends = 0;
  bool holds_mark = false;
};

inline ChunkBits ChunkBitsOf(const char* at) {
#if defined(__SSE2__)
  const __m128i mark = _mm_set1_epi8(kEndOfFileMark);
  __m128i marks = _mm_setzero_si128();
  for (int k = 0; k < 4; ++k) {
    marks = _mm_or_si128(
        marks,
        _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k)), mark));
  }
  return {LineEndBits(at), _mm_movemask_epi8(marks) != 0};
#else
  return {LineEndBits(at), std::memchr(at, kEndOfFileMark, 64) != nullptr};
#endif
}

#if defined(__x86_64__)
// ChunkBitsOf with AVX2: half the compares and masks. Only for code that runs where the
// processor has AVX2 (the data-file load's scan chooses it at run time).
__attribute__((target("avx2"))) inline ChunkBits Avx2ChunkBitsOf(const char* at) {
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i mark = _mm256_set1_epi8(kEndOfFileMark);
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
  const auto line_ends = [&](__m256i bytes) __attribute__((target("avx2"))) {
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_or_si256(_mm256_cmpeq_epi8(bytes, cr), _mm256_cmpeq_epi8(bytes, lf))))};
  };
  const __m256i marks =
      _mm256_or_si256(_mm256_cmpeq_epi8(low, mark), _mm256_cmpeq_epi8(high, mark));
  return {line_ends(low) | line_ends(high) << 32, _mm256_testz_si256(marks, marks) == 0};
}

// ChunkBitsOf with AVX-512: one load, and compares that give the bits themselves. Only for code
// that runs where the processor has AVX-512 BW, as for Avx2ChunkBitsOf.
__attribute__((target("avx512f,avx512bw"))) inline ChunkBits Avx512ChunkBitsOf(const char* at) {
  const __m512i bytes = _mm512_loadu_si512(at);
  const __mmask64 crs = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\r'));
  const __mmask64 lfs = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8('\n'));
  const __mmask64 marks = _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(kEndOfFileMark));
  return {crs | lfs, marks != 0};
}
#endif

}  // namespace tovmu
