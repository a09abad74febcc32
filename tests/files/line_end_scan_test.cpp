// The line-end kernel at every width the processor has against byte loops written here: the
// shared case table's texts at every place of a chunk, random chunks of the bytes that matter
// (and bytes that differ from them only in the high bit) at every alignment, chunks of one
// byte throughout, and a lone mark at each place; the count form over the case table across a
// chunk's edge, over random runs of chunks, and over the longest run of nothing but line ends.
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

// The line ends of `chunks` chunks from `at` by the rule, one byte after another: a position
// ends a line when its byte is LF or the byte before it is CR.
ChunkCountResult ModelCount(const char* at, std::size_t chunks) {
  ChunkCountResult result;
  for (std::size_t k = 0; k < chunks * kScanChunk; ++k) {
    if (at[k] == '\n' || at[k - 1] == '\r') {
      ++result.ends;
    }
    if (at[k] == '\x1a') {
      result.holds_mark = true;
    }
  }
  return result;
}

// Every width's count form against the model on the run at `at`; a message naming what
// differs, or "".
std::string CountDisagreement(const char* at, std::size_t chunks) {
  const ChunkCountResult expected = ModelCount(at, chunks);
  for (ScanWidth width : AvailableScanWidths()) {
    const ChunkCountResult count = ChunkCountAt(width, at, chunks);
    if (count.ends != expected.ends || count.holds_mark != expected.holds_mark) {
      return std::string(ScanWidthName(width)) + " counts " + std::to_string(count.ends) +
             (count.holds_mark ? " with a mark" : "") + ", the byte loop " +
             std::to_string(expected.ends) + (expected.holds_mark ? " with a mark" : "");
    }
  }
  return "";
}

// Each text of the table at every place of a run of two chunks of letters, so that it crosses
// the edge between them, after a byte that is a CR or is not. A text without a mark, followed
// by letters, also gives the table's number of lines from the count: its ends, and one more
// for a last line that a line end does not close.
TEST(LineEndScanTest, EveryWidthCountsTheByteLoopsEndsForTheCaseTable) {
  std::array<char, 1 + 2 * kScanChunk> storage{};
  char* run = storage.data() + 1;
  for (const LineEndCase& c : kLineEndCases) {
    const std::size_t length = std::strlen(c.bytes);
    for (char before : {'x', '\r'}) {
      for (std::size_t place = 0; place < 2 * kScanChunk; ++place) {
        storage.fill('x');
        run[-1] = before;
        std::memcpy(run + place, c.bytes, std::min(length, 2 * kScanChunk - place));
        ASSERT_EQ(CountDisagreement(run, 2), "")
            << '"' << c.bytes << "\" at " << place << " after " << static_cast<int>(before);
      }
    }
    if (std::strchr(c.bytes, '\x1a') == nullptr) {
      storage.fill('x');
      std::memcpy(run, c.bytes, length);
      const bool open_last_line =
          length != 0 && c.bytes[length - 1] != '\n' && c.bytes[length - 1] != '\r';
      EXPECT_EQ(ChunkCountAt(WidestScanWidth(), run, 2).ends + (open_last_line ? 1 : 0),
                static_cast<std::uint64_t>(c.lines))
          << '"' << c.bytes << '"';
    }
  }
}

// Random runs of every length up to the longest a count takes, at every alignment of a few.
TEST(LineEndScanTest, EveryWidthCountsTheByteLoopsEndsForRandomRuns) {
  std::mt19937 random(31);
  const unsigned char kAlphabet[] = {'\r', '\n', '\r', '\n', 'a', 26, 0x8D, 0x8A, 0xFF};
  std::vector<char> storage(1 + (kChunksPerCount + 1) * kScanChunk);
  for (std::size_t chunks = 1; chunks <= kChunksPerCount; chunks += 1 + chunks / 8) {
    for (std::size_t align = 1; align < 1 + kScanChunk; align += 13) {
      for (char& byte : storage) {
        // Marks rarely, so that most runs hold none.
        do {
          byte = static_cast<char>(kAlphabet[random() % sizeof kAlphabet]);
        } while (byte == '\x1a' && random() % 64 != 0);
      }
      ASSERT_EQ(CountDisagreement(storage.data() + align, chunks), "")
          << chunks << " chunks at alignment " << align;
    }
  }
}

// The longest run of LF, CR or CR LF throughout: every lane reaches its most without running
// over, and a mark at the run's last byte is still seen.
TEST(LineEndScanTest, TheLongestRunOfLineEndsCountsEveryPosition) {
  std::vector<char> storage(1 + kChunksPerCount * kScanChunk);
  const char* run = storage.data() + 1;
  for (const char* pattern : {"\n", "\r", "\r\n"}) {
    for (std::size_t k = 0; k < storage.size(); ++k) {
      storage[k] = pattern[k % std::strlen(pattern)];
    }
    ASSERT_EQ(CountDisagreement(run, kChunksPerCount), "") << static_cast<int>(pattern[0]);
    storage.back() = '\x1a';
    ASSERT_EQ(CountDisagreement(run, kChunksPerCount), "") << "with a mark";
  }
  std::fill(storage.begin(), storage.end(), '\n');
  EXPECT_EQ(ChunkCountAt(WidestScanWidth(), run, kChunksPerCount).ends,
            kChunksPerCount * kScanChunk);
}

}  // namespace
}  // namespace tovmu
