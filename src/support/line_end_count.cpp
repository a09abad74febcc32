// The line-end scans, one per width. Each vector step compares the bytes it covers with LF and
// the same bytes one position earlier (a second load, one byte lower) with CR; either makes a
// line end, so one OR gives the step's ends, summed in one byte per lane over a block of at
// most 255 steps. The end-of-file mark is looked for in the same step. The widths differ only
// in how many bytes a step covers; the bytes a step leaves over go to the next narrower scan.
//
// After the read has put a piece in the cache, the scan is bound by the processor's vector
// work, not by memory: that is why the rule is the one above (two compares and an OR per
// step, where "CR, or LF not after CR" takes three compares and two more operations), why the
// loads of the bytes themselves are aligned, and why a processor with AVX-512 gets a scan of
// its own.
#include "support/line_end_count.h"

#include <algorithm>
#include <array>

#if defined(__x86_64__) && defined(__SSE2__) && defined(__GNUC__)
#define TOVMU_WIDE_SCANS 1
#include <immintrin.h>
#endif

namespace tovmu {
namespace {

constexpr unsigned char kCr = 13;
constexpr unsigned char kLf = 10;
constexpr unsigned char kEndOfFileMark = 26;

// Per-lane sums are bytes: a block is at most this many steps.
constexpr std::size_t kStepsPerBlock = 255;

LineEndScan ScanBytes(const unsigned char* bytes, std::size_t length) {
  LineEndScan scan;
  for (std::size_t k = 1; k < length; ++k) {
    scan.ends += static_cast<std::uint64_t>((bytes[k] == kLf) | (bytes[k - 1] == kCr));
    scan.mark = scan.mark || bytes[k] == kEndOfFileMark;
  }
  return scan;
}

// The scan of [k, length) added to `scan`, by `narrower` from the byte before k on.
template <typename Scan>
void AddRest(LineEndScan& scan, const unsigned char* bytes, std::size_t k, std::size_t length,
             Scan narrower) {
  if (k < length) {
    LineEndScan rest = narrower(bytes + k - 1, length - (k - 1));
    scan.ends += rest.ends;
    scan.mark = scan.mark || rest.mark;
  }
}

// How many bytes from position 1 on come before the first position whose address is a
// multiple of `alignment`, when there are enough bytes for a step after them.
std::size_t HeadBytes(const unsigned char* bytes, std::size_t length, std::size_t alignment) {
  const auto address = reinterpret_cast<std::uintptr_t>(bytes + 1);
  const std::size_t head = (alignment - address % alignment) % alignment;
  return 1 + head + alignment <= length ? head : length;
}

#if defined(TOVMU_WIDE_SCANS)

LineEndScan ScanSse2(const unsigned char* bytes, std::size_t length) {
  LineEndScan scan;
  std::size_t k = 1 + HeadBytes(bytes, length, 16);
  AddRest(scan, bytes, 1, std::min(k, length), ScanBytes);
  const __m128i cr = _mm_set1_epi8(static_cast<char>(kCr));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(kLf));
  const __m128i mark = _mm_set1_epi8(static_cast<char>(kEndOfFileMark));
  const __m128i zero = _mm_setzero_si128();
  __m128i marks = zero;
  while (k + 16 <= length) {
    const std::size_t steps = std::min((length - k) / 16, kStepsPerBlock);
    __m128i in_block = zero;
    for (std::size_t s = 0; s < steps; ++s, k += 16) {
      __m128i now = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes + k));
      __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + k - 1));
      // A line end compares as -1.
      in_block =
          _mm_sub_epi8(in_block, _mm_or_si128(_mm_cmpeq_epi8(now, lf), _mm_cmpeq_epi8(before, cr)));
      marks = _mm_or_si128(marks, _mm_cmpeq_epi8(now, mark));
    }
    __m128i sums = _mm_sad_epu8(in_block, zero);
    scan.ends += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
                 static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
  scan.mark = scan.mark || _mm_movemask_epi8(marks) != 0;
  AddRest(scan, bytes, k, length, ScanBytes);
  return scan;
}

__attribute__((target("avx2"))) LineEndScan ScanAvx2(const unsigned char* bytes,
                                                     std::size_t length) {
  LineEndScan scan;
  std::size_t k = 1 + HeadBytes(bytes, length, 32);
  AddRest(scan, bytes, 1, std::min(k, length), ScanSse2);
  const __m256i cr = _mm256_set1_epi8(static_cast<char>(kCr));
  const __m256i lf = _mm256_set1_epi8(static_cast<char>(kLf));
  const __m256i mark = _mm256_set1_epi8(static_cast<char>(kEndOfFileMark));
  const __m256i zero = _mm256_setzero_si256();
  __m256i marks = zero;
  __m256i sums = zero;
  while (k + 32 <= length) {
    const std::size_t steps = std::min((length - k) / 32, kStepsPerBlock);
    __m256i in_block = zero;
    for (std::size_t s = 0; s < steps; ++s, k += 32) {
      __m256i now = _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes + k));
      __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + k - 1));
      in_block = _mm256_sub_epi8(
          in_block, _mm256_or_si256(_mm256_cmpeq_epi8(now, lf), _mm256_cmpeq_epi8(before, cr)));
      marks = _mm256_or_si256(marks, _mm256_cmpeq_epi8(now, mark));
    }
    sums = _mm256_add_epi64(sums, _mm256_sad_epu8(in_block, zero));
  }
  scan.ends += static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 0)) +
               static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 1)) +
               static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 2)) +
               static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 3));
  scan.mark = scan.mark || _mm256_movemask_epi8(marks) != 0;
  AddRest(scan, bytes, k, length, ScanSse2);
  return scan;
}

// AVX-512's compares give bit masks, not vectors, so a step finds its line ends where no byte
// is left after XOR with LF or (one position earlier) CR: the lesser of the two is zero there,
// and a saturating 1 - that lesser one is the step's count. The mark is where the running
// minimum of the bytes XOR the mark reaches zero. Two steps at a time, each with its sums.
__attribute__((target("avx512f,avx512bw"))) LineEndScan ScanAvx512(const unsigned char* bytes,
                                                                   std::size_t length) {
  LineEndScan scan;
  std::size_t k = 1 + HeadBytes(bytes, length, 64);
  AddRest(scan, bytes, 1, std::min(k, length), ScanAvx2);
  const __m512i cr = _mm512_set1_epi8(static_cast<char>(kCr));
  const __m512i lf = _mm512_set1_epi8(static_cast<char>(kLf));
  const __m512i mark = _mm512_set1_epi8(static_cast<char>(kEndOfFileMark));
  const __m512i one = _mm512_set1_epi8(1);
  const __m512i zero = _mm512_setzero_si512();
  __m512i least = _mm512_set1_epi8(-1);
  __m512i sums = zero;
  while (k + 128 <= length) {
    const std::size_t steps = std::min((length - k) / 128, kStepsPerBlock);
    __m512i first = zero;
    __m512i second = zero;
    for (std::size_t s = 0; s < steps; ++s, k += 128) {
      __m512i now = _mm512_load_si512(bytes + k);
      __m512i before = _mm512_loadu_si512(bytes + k - 1);
      __m512i next = _mm512_load_si512(bytes + k + 64);
      __m512i next_before = _mm512_loadu_si512(bytes + k + 63);
      first = _mm512_add_epi8(first,
                              _mm512_subs_epu8(one, _mm512_min_epu8(_mm512_xor_si512(now, lf),
                                                                    _mm512_xor_si512(before, cr))));
      second = _mm512_add_epi8(
          second, _mm512_subs_epu8(one, _mm512_min_epu8(_mm512_xor_si512(next, lf),
                                                        _mm512_xor_si512(next_before, cr))));
      least = _mm512_min_epu8(
          least, _mm512_min_epu8(_mm512_xor_si512(now, mark), _mm512_xor_si512(next, mark)));
    }
    sums = _mm512_add_epi64(
        sums, _mm512_add_epi64(_mm512_sad_epu8(first, zero), _mm512_sad_epu8(second, zero)));
  }
  // Summed through memory: GCC 12's _mm512_reduce_add_epi64 trips its own uninitialized-use
  // warning.
  std::array<std::uint64_t, 8> lanes{};
  _mm512_storeu_si512(lanes.data(), sums);
  for (std::uint64_t lane : lanes) {
    scan.ends += lane;
  }
  scan.mark = scan.mark || _mm512_cmpeq_epi8_mask(least, zero) != 0;
  AddRest(scan, bytes, k, length, ScanAvx2);
  return scan;
}

bool Has(ScanWidth width) {
  switch (width) {
    case ScanWidth::kBytes:
    case ScanWidth::kSse2:
      return true;
    case ScanWidth::kAvx2:
      return __builtin_cpu_supports("avx2");
    case ScanWidth::kAvx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
  }
  return false;
}

#else

bool Has(ScanWidth width) {
  return width == ScanWidth::kBytes;
}

#endif

LineEndScan ScanWith(ScanWidth width, const unsigned char* bytes, std::size_t length) {
  switch (width) {
#if defined(TOVMU_WIDE_SCANS)
    case ScanWidth::kSse2:
      return ScanSse2(bytes, length);
    case ScanWidth::kAvx2:
      return ScanAvx2(bytes, length);
    case ScanWidth::kAvx512:
      return ScanAvx512(bytes, length);
#endif
    default:
      return ScanBytes(bytes, length);
  }
}

struct Widths {
  std::array<ScanWidth, 4> all{};
  std::size_t count = 0;
};

const Widths& AvailableWidths() {
  static const Widths kWidths = [] {
    Widths widths;
    for (ScanWidth width :
         {ScanWidth::kBytes, ScanWidth::kSse2, ScanWidth::kAvx2, ScanWidth::kAvx512}) {
      if (Has(width)) {
        widths.all[widths.count++] = width;
      }
    }
    return widths;
  }();
  return kWidths;
}

}  // namespace

LineEndScan ScanLineEnds(const unsigned char* bytes, std::size_t length) {
  static const ScanWidth kWidest = AvailableWidths().all[AvailableWidths().count - 1];
  return ScanWith(kWidest, bytes, length);
}

bool ScanLineEndsAt(ScanWidth width, const unsigned char* bytes, std::size_t length,
                    LineEndScan& scan) {
  if (!Has(width)) {
    return false;
  }
  scan = ScanWith(width, bytes, length);
  return true;
}

std::span<const ScanWidth> AvailableScanWidths() {
  const Widths& widths = AvailableWidths();
  return {widths.all.data(), widths.count};
}

}  // namespace tovmu
