// Every search for CRs and LFs this machine can run gives the bits of the plain loop, over bytes
// of every value, line ends dense and sparse, at every place of a chunk.
#include "dbfiles/line_end_bits.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace tovmu {
namespace {

TEST(LineEndBitsTest, EverySearchGivesTheBitsOfThePlainLoop) {
  std::span<const LineEndSearch> searches = LineEndSearchesOfThisMachine();
  ASSERT_GE(searches.size(), 1u);
  EXPECT_EQ(ChooseLineEndSearch(), searches.back()) << "the widest unit is chosen";
  constexpr std::size_t kChunks = 37;
  std::mt19937 random(18);
  for (int round = 0; round < 200; ++round) {
    // Each round one share of line ends, from none to nothing else; the other bytes any value.
    const int share = round % 10;
    std::string bytes(kChunks * kLineEndChunk + 1, ' ');
    for (char& c : bytes) {
      const int draw = std::uniform_int_distribution<int>(0, 9)(random);
      c = draw < share ? (draw % 2 ? '\r' : '\n')
                       : static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    }
    // Out of line by one byte, so that no search may count on aligned chunks.
    const char* from = bytes.data() + 1;
    std::vector<LineEndBits> expected(kChunks);
    for (std::size_t k = 0; k < kChunks; ++k) {
      for (std::size_t b = 0; b < kLineEndChunk; ++b) {
        const char c = from[k * kLineEndChunk + b];
        expected[k].cr |= static_cast<std::uint64_t>(c == '\r') << b;
        expected[k].lf |= static_cast<std::uint64_t>(c == '\n') << b;
      }
    }
    for (std::size_t s = 0; s < searches.size(); ++s) {
      std::vector<LineEndBits> got(kChunks);
      searches[s](from, got);
      for (std::size_t k = 0; k < kChunks; ++k) {
        ASSERT_EQ(got[k].cr, expected[k].cr) << "search " << s << ", round " << round;
        ASSERT_EQ(got[k].lf, expected[k].lf) << "search " << s << ", round " << round;
      }
    }
  }
}

}  // namespace
}  // namespace tovmu
