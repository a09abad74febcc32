// The line-end kernel at every width the processor has against a byte loop written here: the
// shared case table's texts at every place of a chunk, random chunks of the bytes that matter
// (and bytes that differ from them only in the high bit) at every alignment, chunks of one
// byte throughout, and a lone mark at each place.
#include "files/line_end_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "harness/line_end_cases.h"

namespace tovmu {
namespace {

using testing::kLineEndCases;
using testing::LineEndCase;

// The bits one byte after another, as the kernel's callers read them.
ChunkBits ModelBits(const char* at) {
  ChunkBits bits;
  for (std::size_t k = 0; k < kScanChunk; ++k) {
    if (at[k] == '\r' || at[k] == '\n') {
      bits.line_ends |= std::uint64_t{1} << k;
    }
    if (at[k] == '\r') {
      bits.crs |= std::uint64_t{1} << k;
    }
    if (at[k] == '\x1a') {
      bits.holds_mark = true;
    }
  }
  return bits;
}

// Every width against the model on the chunk at `at`; a message naming what differs, or "".
std::string Disagreement(const char* at) {
  const ChunkBits expected = ModelBits(at);
  for (ScanWidth width : AvailableScanWidths()) {
    const ChunkBits bits = ChunkBitsAt(width, at);
    if (bits.line_ends != expected.line_ends || bits.crs != expected.crs ||
        bits.holds_mark != expected.holds_mark) {
      return std::string(ScanWidthName(width)) + " differs from the byte loop";
    }
  }
  return "";
}

TEST(LineEndScanTest, TheByteLoopAndTheWidestAreAlwaysThere) {
  auto widths = AvailableScanWidths();
  ASSERT_FALSE(widths.empty());
  EXPECT_EQ(widths.front(), ScanWidth::kBytes);
  EXPECT_EQ(widths.back(), WidestScanWidth());
  EXPECT_TRUE(HasScanWidth(ScanWidth::kBytes));
  EXPECT_TRUE(HasScanWidth(kBaseScanWidth));
}

// Each text of the table, placed at every offset of a 64-byte chunk of letters (cut where it
// runs past the chunk), in a buffer that starts at every alignment.
TEST(LineEndScanTest, EveryWidthGivesTheByteLoopsBitsForTheCaseTable) {
  std::array<char, 2 * kScanChunk> storage{};
  for (const LineEndCase& c : kLineEndCases) {
    const std::size_t length = std::strlen(c.bytes);
    for (std::size_t align = 0; align < kScanChunk; align += 7) {
      for (std::size_t place = 0; place < kScanChunk; ++place) {
        char* chunk = storage.data() + align;
        std::fill(chunk, chunk + kScanChunk, 'x');
        std::memcpy(chunk + place, c.bytes, std::min(length, kScanChunk - place));
        ASSERT_EQ(Disagreement(chunk), "")
            << '"' << c.bytes << "\" at " << place << ", alignment " << align;
      }
    }
  }
}

TEST(LineEndScanTest, EveryWidthGivesTheByteLoopsBitsForRandomChunks) {
  std::mt19937 random(2024);
  const unsigned char kAlphabet[] = {'\r', '\n', '\r', '\n', 'a', ' ', 26, 0x8D, 0x8A, 0x9A, 0xFF};
  std::vector<char> storage(4096 + kScanChunk);
  for (char& byte : storage) {
    byte = static_cast<char>(kAlphabet[random() % sizeof kAlphabet]);
  }
  for (std::size_t at = 0; at + kScanChunk <= storage.size(); ++at) {
    ASSERT_EQ(Disagreement(storage.data() + at), "") << "offset " << at;
  }
}

// A chunk of one byte throughout gives all bits or none, and a lone mark is found at every
// place, whatever fills the rest.
TEST(LineEndScanTest, ChunksOfOneByteAndALoneMark) {
  std::array<char, kScanChunk> chunk{};
  for (char fill : {'\r', '\n', 'x', '\x8d'}) {
    chunk.fill(fill);
    ASSERT_EQ(Disagreement(chunk.data()), "") << static_cast<int>(fill);
    for (std::size_t at = 0; at < kScanChunk; ++at) {
      chunk[at] = '\x1a';
      ASSERT_EQ(Disagreement(chunk.data()), "") << "mark at " << at;
      for (ScanWidth width : AvailableScanWidths()) {
        EXPECT_TRUE(ChunkBitsAt(width, chunk.data()).holds_mark) << ScanWidthName(width);
      }
      chunk[at] = fill;
    }
  }
}

}  // namespace
}  // namespace tovmu
