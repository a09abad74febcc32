/*
 * Finds out which vector widths the processor can run and answers for a width chosen at run time.
 * The list of widths is built once and shared: membership, the widest width and both dispatchers
 * rest on it. The dispatchers check the list before they switch, since a vector instruction the
 * processor lacks would end the program, and fall back to the byte loop.
 */
#include "files/line_end_scan.h"

#include <algorithm>
#include <array>

namespace tovmu {
namespace {

struct Widths {
  // Slots from count on stay zero, which reads as kBytes, so a reader must stop at count.
  std::array<ScanWidth, 4> all{};
  std::size_t count = 0;
};

bool ProcessorHas(ScanWidth width) {
#if defined(__x86_64__)
  switch (width) {
    case ScanWidth::kBytes:
    case ScanWidth::kSse2:
      return true;
    case ScanWidth::kAvx2:
      return __builtin_cpu_supports("bmi") && __builtin_cpu_supports("avx2");
    case ScanWidth::kAvx512:
      return __builtin_cpu_supports("bmi") && __builtin_cpu_supports("avx512f") &&
             __builtin_cpu_supports("avx512bw");
  }
  return false;
#else
  return width == ScanWidth::kBytes;
#endif
}

// Asked of the processor once, at the first question.
const Widths& AvailableWidths() {
  static const Widths kWidths = [] {
    Widths widths;
    for (ScanWidth width :
         {ScanWidth::kBytes, ScanWidth::kSse2, ScanWidth::kAvx2, ScanWidth::kAvx512}) {
      if (ProcessorHas(width)) {
        widths.all[widths.count++] = width;
      }
    }
    return widths;
  }();
  return kWidths;
}

// A CR counts at the byte after it: one at byte 63 of a chunk is counted by the next chunk's add,
// and one ending the run is left out.
template <typename ChunkCount>
ChunkCountResult CountChunks(const char* at, std::size_t chunks) {
  ChunkCount count;
  for (std::size_t k = 0; k < chunks; ++k) {
    count.add(at + k * kScanChunk);
  }
  return {count.ends(), count.holds_mark()};
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) ChunkCountResult CountChunksAvx2(const char* at,
                                                                 std::size_t chunks) {
  return CountChunks<Avx2ChunkCount>(at, chunks);
}
__attribute__((target("avx512f,avx512bw"))) ChunkCountResult CountChunksAvx512(const char* at,
                                                                               std::size_t chunks) {
  return CountChunks<Avx512ChunkCount>(at, chunks);
}
#endif

}  // namespace

bool HasScanWidth(ScanWidth width) {
  for (ScanWidth available : AvailableScanWidths()) {
    if (available == width) {
      return true;
    }
  }
  return false;
}

std::span<const ScanWidth> AvailableScanWidths() {
  const Widths& widths = AvailableWidths();
  // The span points into a function's static, so it stays valid after the return.
  return {widths.all.data(), widths.count};
}

ScanWidth WidestScanWidth() {
  // back() needs a list that is not empty and runs narrowest first; kBytes is in it on every
  // build.
  static const ScanWidth kWidest = AvailableScanWidths().back();
  return kWidest;
}

const char* ScanWidthName(ScanWidth width) {
  switch (width) {
    case ScanWidth::kBytes:
      return "bytes";
    case ScanWidth::kSse2:
      return "SSE2";
    case ScanWidth::kAvx2:
      return "AVX2";
    case ScanWidth::kAvx512:
      return "AVX-512";
  }
  return "?";
}

ChunkBits ChunkBitsAt(ScanWidth width, const char* at) {
  if (!HasScanWidth(width)) {
    return ByteChunkBits(at);
  }
  switch (width) {
#if defined(__x86_64__)
    case ScanWidth::kSse2:
      return Sse2ChunkBits(at);
    case ScanWidth::kAvx2:
      return Avx2ChunkBits(at);
    case ScanWidth::kAvx512:
      return Avx512ChunkBits(at);
#endif
    default:
      return ByteChunkBits(at);
  }
}

ChunkCountResult ChunkCountAt(ScanWidth width, const char* at, std::size_t chunks) {
  // A 256th chunk could wrap a byte lane from 255 to 0. Asked for 300 chunks, this counts the
  // first 255 and ignores the rest.
  chunks = std::min(chunks, kChunksPerCount);
  if (!HasScanWidth(width)) {
    return CountChunks<ByteChunkCount>(at, chunks);
  }
  switch (width) {
#if defined(__x86_64__)
    case ScanWidth::kSse2:
      return CountChunks<Sse2ChunkCount>(at, chunks);
    case ScanWidth::kAvx2:
      return CountChunksAvx2(at, chunks);
    case ScanWidth::kAvx512:
      return CountChunksAvx512(at, chunks);
#endif
    default:
      return CountChunks<ByteChunkCount>(at, chunks);
  }
}

}  // namespace tovmu
