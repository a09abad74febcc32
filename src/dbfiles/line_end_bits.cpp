/*
 * Marks every CR and LF in 64-byte chunks as bits, by a plain loop or by an SSE2, AVX2 or AVX-512
 * routine. The routines share one signature and give equal results, so a caller can hold whichever
 * pointer it is handed. The list of those that can run here is made once, narrowest first, and
 * both public functions read it. Each routine reads 64 bytes per output entry with no bounds
 * check, so the caller must supply whole chunks.
 */
#include "dbfiles/line_end_bits.h"

#include <array>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TOVMU_X86_VECTOR_SEARCH 1
#include <immintrin.h>
#endif

namespace tovmu {
namespace {

void SearchByteByByte(const char* bytes, std::span<LineEndBits> out) {
  for (LineEndBits& bits : out) {
    bits = {};
    for (std::size_t k = 0; k < kLineEndChunk; ++k) {
      // The comparison is widened to 64 bits before the shift, as k reaches 63. For "ab\r\n" at
      // the start of a chunk, cr gets bit 2 and lf bit 3.
      bits.cr |= static_cast<std::uint64_t>(bytes[k] == '\r') << k;
      bits.lf |= static_cast<std::uint64_t>(bytes[k] == '\n') << k;
    }
    bytes += kLineEndChunk;
  }
}

#ifdef TOVMU_X86_VECTOR_SEARCH

// Each search is compiled for its own unit and run only where the machine has it; the loop sits
// inside each, since a routine for one unit cannot be inlined into a routine for another.

[[gnu::target("sse2")]] void SearchSse2(const char* bytes, std::span<LineEndBits> out) {
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (LineEndBits& bits : out) {
    bits = {};
    for (int k = 0; k < 4; ++k) {
      // Unaligned loads, so a chunk may start at any address.
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
      const auto cr_bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
      const auto lf_bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
      // Each 16-byte block yields 16 bits, moved to its place in the chunk: a CR at byte 5 of
      // block 2 becomes bit 37.
      bits.cr |= static_cast<std::uint64_t>(cr_bits) << (16 * k);
      bits.lf |= static_cast<std::uint64_t>(lf_bits) << (16 * k);
    }
    bytes += kLineEndChunk;
  }
}

// The mask comes back as a signed int, negative when byte 31 matches. Without the cast to 32
// unsigned bits, widening would copy that sign into bits 32-63 and report line ends that are not
// there.
[[gnu::target("avx2")]] std::uint64_t Avx2Bits(__m256i v, __m256i code) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, code)));
}

[[gnu::target("avx2")]] void SearchAvx2(const char* bytes, std::span<LineEndBits> out) {
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i lf = _mm256_set1_epi8('\n');
  for (LineEndBits& bits : out) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32));
    bits.cr = Avx2Bits(low, cr) | Avx2Bits(high, cr) << 32;
    bits.lf = Avx2Bits(low, lf) | Avx2Bits(high, lf) << 32;
    bytes += kLineEndChunk;
  }
}

[[gnu::target("avx512bw")]] void SearchAvx512(const char* bytes, std::span<LineEndBits> out) {
  const __m512i cr = _mm512_set1_epi8('\r');
  const __m512i lf = _mm512_set1_epi8('\n');
  for (LineEndBits& bits : out) {
    const __m512i v = _mm512_loadu_si512(bytes);
    bits.cr = _mm512_cmpeq_epi8_mask(v, cr);
    bits.lf = _mm512_cmpeq_epi8_mask(v, lf);
    bytes += kLineEndChunk;
  }
}

#endif

struct Searches {
  std::array<LineEndSearch, 4> all{};
  std::size_t count = 0;
};

// Order matters: ChooseLineEndSearch takes the last entry as the fastest, so a wider search must
// be added after the narrower ones, and the array's size raised with it.
Searches FindSearches() {
  Searches searches;
  searches.all[searches.count++] = SearchByteByByte;
#ifdef TOVMU_X86_VECTOR_SEARCH
  __builtin_cpu_init();
  if (__builtin_cpu_supports("sse2")) {
    searches.all[searches.count++] = SearchSse2;
  }
  if (__builtin_cpu_supports("avx2")) {
    searches.all[searches.count++] = SearchAvx2;
  }
  if (__builtin_cpu_supports("avx512bw")) {
    searches.all[searches.count++] = SearchAvx512;
  }
#endif
  return searches;
}

const Searches& SearchesOfThisMachine() {
  // Filled on the first call and kept for the run, so the span given out below stays valid.
  static const Searches searches = FindSearches();
  return searches;
}

}  // namespace

LineEndSearch ChooseLineEndSearch() {
  const Searches& searches = SearchesOfThisMachine();
  return searches.all[searches.count - 1];
}

std::span<const LineEndSearch> LineEndSearchesOfThisMachine() {
  const Searches& searches = SearchesOfThisMachine();
  return {searches.all.data(), searches.count};
}

}  // namespace tovmu
