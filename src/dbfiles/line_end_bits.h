// Where the CRs and the LFs stand among the bytes of a data file, 64 bytes at a time, as bits:
// the search under the load's scan (data_file_text.h), which decides from the bits where lines
// end. On x86 the widest vector unit the machine has does the search (AVX-512, AVX2, else the
// SSE2 every x86-64 has); elsewhere a plain loop does. Each kind gives the same bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tovmu {

constexpr std::size_t kLineEndChunk = 64;

// Bit i of cr (lf) is set when byte i of the chunk is a CR (an LF).
struct LineEndBits {
  std::uint64_t cr = 0;
  std::uint64_t lf = 0;
};

// The bits of out.size() chunks that follow each other from `bytes`, one entry per chunk.
using LineEndSearch = void (*)(const char* bytes, std::span<LineEndBits> out);

// The fastest search this machine can run.
LineEndSearch ChooseLineEndSearch();

// Every search the machine can run, the plain loop first, so that tests can compare them.
std::span<const LineEndSearch> LineEndSearchesOfThisMachine();

}  // namespace tovmu
