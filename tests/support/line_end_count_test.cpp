#include "support/line_end_count.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace tovmu {
namespace {

// The rule, one byte at a time: a position ends a line when its byte is LF or the byte before
// it is CR.
LineEndScan ModelScan(const unsigned char* bytes, std::size_t length) {
  LineEndScan scan;
  for (std::size_t k = 1; k < length; ++k) {
    if (bytes[k] == '\n' || bytes[k - 1] == '\r') {
      ++scan.ends;
    }
    if (bytes[k] == 26) {
      scan.mark = true;
    }
  }
  return scan;
}

const char* NameOf(ScanWidth width) {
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

TEST(LineEndCountTest, TheBytesAndTheWidestAreAlwaysThere) {
  auto widths = AvailableScanWidths();
  ASSERT_FALSE(widths.empty());
  EXPECT_EQ(widths.front(), ScanWidth::kBytes);
  LineEndScan scan;
  EXPECT_TRUE(ScanLineEndsAt(ScanWidth::kBytes, nullptr, 0, scan));
  EXPECT_EQ(scan.ends, 0u);
}

// Every width the processor has against the rule: runs of every length up to a few blocks and
// some far longer, starting at every place within a 64-byte line (the vector loads are aligned
// inside the run, so the bytes before the first aligned one and after the last whole step
// are counted by the narrower scans), the bytes drawn from the line ends, the mark, letters and
// bytes that differ from CR, LF or the mark only in the high bit.
TEST(LineEndCountTest, EveryWidthCountsAsTheRuleAtEveryLengthAndPlace) {
  std::mt19937 random(2024);
  const unsigned char kAlphabet[] = {'\r', '\n', '\r', '\n', 'a', ' ', 26, 0x8D, 0x8A, 0x9A, 0xFF};
  std::vector<unsigned char> storage(70000 + 128);
  for (unsigned char& byte : storage) {
    byte = kAlphabet[random() % sizeof kAlphabet];
  }
  std::vector<std::size_t> lengths;
  for (std::size_t length = 0; length <= 600; ++length) {
    lengths.push_back(length);
  }
  for (std::size_t length : {255u * 16, 255u * 32 + 1, 255u * 128 + 63, 65536u, 70000u}) {
    lengths.push_back(length);
  }
  for (ScanWidth width : AvailableScanWidths()) {
    for (std::size_t length : lengths) {
      const std::size_t offset = random() % 64;
      const unsigned char* bytes = storage.data() + offset;
      LineEndScan expected = ModelScan(bytes, length);
      LineEndScan scan;
      ASSERT_TRUE(ScanLineEndsAt(width, bytes, length, scan));
      ASSERT_EQ(scan.ends, expected.ends)
          << NameOf(width) << ", length " << length << ", offset " << offset;
      ASSERT_EQ(scan.mark, expected.mark)
          << NameOf(width) << ", length " << length << ", offset " << offset;
    }
  }
}

// Long runs of one kind of byte: the per-lane sums of a block must not overflow, a run of lone
// CRs counts each at the byte after it, and a mark as the last byte or far from every other
// byte of interest is still found.
TEST(LineEndCountTest, LongRunsAndALoneMark) {
  const std::size_t kLength = 255 * 128 * 3 + 77;
  struct Case {
    const char* name;
    unsigned char fill;
    std::uint64_t ends;  // positions 1 .. kLength - 1
  };
  const Case kCases[] = {{"LF", '\n', kLength - 1}, {"CR", '\r', kLength - 1}, {"letters", 'x', 0}};
  std::vector<unsigned char> storage(kLength + 64);
  for (ScanWidth width : AvailableScanWidths()) {
    for (const Case& c : kCases) {
      for (std::size_t offset : {0u, 1u, 63u}) {
        std::fill(storage.begin(), storage.end(), c.fill);
        unsigned char* bytes = storage.data() + offset;
        LineEndScan scan;
        ASSERT_TRUE(ScanLineEndsAt(width, bytes, kLength, scan));
        EXPECT_EQ(scan.ends, c.ends) << NameOf(width) << ", " << c.name << ", offset " << offset;
        EXPECT_FALSE(scan.mark) << NameOf(width) << ", " << c.name;
        for (std::size_t at : {std::size_t{1}, kLength / 2, kLength - 1}) {
          bytes[at] = 26;
          ASSERT_TRUE(ScanLineEndsAt(width, bytes, kLength, scan));
          EXPECT_TRUE(scan.mark) << NameOf(width) << ", " << c.name << ", mark at " << at;
          bytes[at] = c.fill;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tovmu
