// The data file's text read whole when the file is longer than its size said (it grew between
// the fstat and the read): the block and the spans grow as the read goes, and the lines are the
// same as from a read told the true size.
#include "dbfiles/data_file_text.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::ScratchDirectory;

std::vector<std::string> ReadLines(const char* name, std::uint64_t size, int in_place) {
  const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  DataFileText text(in_place);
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
    bytes += "line " + std::to_string(k) + (k % 3 == 0 ? "\n" : "\r\n");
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

}  // namespace
}  // namespace tovmu
