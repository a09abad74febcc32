// The data file's text as the load reads it: whole when the file is longer than its size said
// (it grew between the fstat and the read), the block and the spans growing as the read goes;
// the same lines from every scan width this processor has (the load's model test holds the
// widest against a model of the line-end rule); and a load into the lines an earlier one left.
#include "doorfiles/data_file_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::ScratchDirectory;

std::vector<std::string> ReadLines(const char* name, std::uint64_t size, int in_place,
                                   ScanWidth width = AvailableScanWidths().back()) {
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  DataFileText text(in_place, {}, width);
  EXPECT_TRUE(text.read(fd, size, name, nullptr).ok());
  ::close(fd);
  std::vector<std::string> lines;
  for (int k = 1; k <= text.line_count() && k <= in_place; ++k) {
    lines.emplace_back(text.line(k));
  }
  lines.emplace_back(text.lines_past());
  return lines;
}

TEST(DataFileTextTest, AFileLongerThanItsSizeSaidIsReadWhole) {
  ScratchDirectory dir;
  std::string bytes;
  for (int k = 1; k <= 40000; ++k) {  // several pieces, and lines past the kept ones
    // Every seventh line empty: empty lines view the block as well, and move with it.
    bytes +=
        (k % 7 == 0 ? std::string() : "line " + std::to_string(k)) + (k % 3 == 0 ? "\n" : "\r\n");
  }
  dir.write("GREW.TXT", bytes);
  const std::vector<std::string> whole = ReadLines("GREW.TXT", bytes.size(), 30000);
  ASSERT_EQ(whole.size(), 30001U);
  EXPECT_EQ(whole[29999], "line 30000");
  EXPECT_EQ(whole.back().substr(0, 11), "line 30001\n");
  for (std::uint64_t said : {std::uint64_t{0}, std::uint64_t{100}, bytes.size() / 2}) {
    EXPECT_EQ(ReadLines("GREW.TXT", said, 30000), whole) << said;
  }
}

// Runs of CR, LF and other bytes in random mixes, so that line ends of every form fall on every
// place of a 64-byte chunk and across the read's pieces; now and then an end-of-file mark.
TEST(DataFileTextTest, EveryScanWidthFindsTheSameLines) {
  ScratchDirectory dir;
  std::mt19937 random(18);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int file = 0; file < 60; ++file) {
    std::string bytes;
    const int size = file < 50 ? pick(0, 3000) : pick(250000, 600000);
    while (static_cast<int>(bytes.size()) < size) {
      const int kind = pick(0, 9);
      const char c = kind < 2             ? '\r'
                     : kind < 4           ? '\n'
                     : pick(0, 3000) == 0 ? '\x1a'
                                          : static_cast<char>(pick('0', 'z'));
      bytes.append(static_cast<std::size_t>(kind < 4 ? pick(1, 3) : pick(1, 90)), c);
    }
    dir.write("MIX.TXT", bytes);
    const int in_place = pick(1, 2) == 1 ? 100000 : pick(0, 200);
    const std::vector<std::string> narrowest =
        ReadLines("MIX.TXT", bytes.size(), in_place, ScanWidth::kBytes);
    for (const ScanWidth width : AvailableScanWidths()) {
      EXPECT_EQ(ReadLines("MIX.TXT", bytes.size(), in_place, width), narrowest)
          << "file " << file << ", width " << static_cast<int>(width);
    }
  }
}

// A load into the lines an earlier one left writes over them, freeing the strings of those the
// operator changed (the ASan build checks that each is freed once), and drops those it does
// not reach: the lines are a fresh load's, whatever the earlier file was.
TEST(DataFileTextTest, ALoadWritesOverTheLinesAnEarlierLoadLeft) {
  ScratchDirectory dir;
  constexpr int kInPlace = 4000;
  const auto write_lines = [&](const char* name, int count, const std::string& word) {
    std::string bytes;
    for (int k = 1; k <= count; ++k) {
      bytes += word + std::to_string(k) + (k % 5 == 0 ? "\n" : "\r\n");
    }
    dir.write(name, bytes);
    return static_cast<std::uint64_t>(bytes.size());
  };
  const auto read_into = [](DataFileText& text, const char* name, std::uint64_t size) {
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(text.read(fd, size, name, nullptr).ok());
    ::close(fd);
  };
  for (const int earlier : {0, 50, 3000}) {
    for (const int later : {1, 40, 2999, 5000}) {
      const std::string what = std::to_string(earlier) + " then " + std::to_string(later);
      DataFileText first(kInPlace);
      read_into(first, "EARLIER.TXT", write_lines("EARLIER.TXT", earlier, "earlier line "));
      LineStore store = first.release();
      ASSERT_EQ(store.lines.size(), static_cast<std::size_t>(earlier) + 1) << what;
      // Changed lines here and there, some next to each other, within the later text's chunks.
      for (std::size_t k = 1; k < store.lines.size(); ++k) {
        if (k % 7 == 0 || k % 11 == 0 || k % 11 == 1) {
          store.lines[k].edit() += " changed";
        }
      }
      const std::uint64_t size = write_lines("LATER.TXT", later, "l");
      DataFileText second(kInPlace, std::move(store));
      read_into(second, "LATER.TXT", size);
      std::vector<std::string> got;
      for (int k = 1; k <= std::min(later, kInPlace); ++k) {
        got.emplace_back(second.line(k));
      }
      got.emplace_back(second.lines_past());
      EXPECT_EQ(got, ReadLines("LATER.TXT", size, kInPlace)) << what;
      EXPECT_EQ(second.release().lines.size(),
                static_cast<std::size_t>(std::min(later, kInPlace)) + 1)
          << what;
    }
  }
}

// A block is used only as far as it reaches from the boundary the scan starts at, whoever made
// it: one of exactly the file's size plus one, not on a 64-byte boundary, is read into (or
// replaced) without a byte written past it (the ASan build checks the writes).
TEST(DataFileTextTest, ABlockHandedInIsUsedOnlyAsFarAsItReaches) {
  ScratchDirectory dir;
  int tried = 0;
  for (std::size_t held = 20; held < 200 && tried < 3; ++held) {
    std::unique_ptr<char[]> block = std::make_unique<char[]>(held);
    if (reinterpret_cast<std::uintptr_t>(block.get()) % 64 == 0) {
      continue;  // at the boundary already: nothing to fall short of
    }
    ++tried;
    const std::string bytes = "first line\r\n" + std::string(held - 14, 'x') + "\n";
    dir.write("SMALL.TXT", bytes);
    LineStore store;
    store.block = {std::move(block), held};
    DataFileText text(10, std::move(store));
    const int fd = ::open("SMALL.TXT", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(text.read(fd, bytes.size(), "SMALL.TXT", nullptr).ok());
    ::close(fd);
    ASSERT_EQ(text.line_count(), 2) << held;
    EXPECT_EQ(text.line(2), std::string(held - 14, 'x')) << held;
  }
  if (tried == 0) {
    GTEST_SKIP() << "every block this allocator gave lay on a 64-byte boundary";
  }
}

}  // namespace
}  // namespace tovmu
