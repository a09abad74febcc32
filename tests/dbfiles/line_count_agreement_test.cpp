// The edit operation sizes its line array by the line count and then reads that many lines
// with the text input, so the two readers of a data file must agree on where lines end.
#include <gtest/gtest.h>

#include <string>

#include "files/text_input_file.h"
#include "harness/line_end_cases.h"
#include "harness/scratch_directory.h"
#include "support/line_count.h"

namespace tovmu {
namespace {

using testing::kLineEndCases;
using testing::LineEndCase;
using testing::ScratchDirectory;

int Count(const std::string& name) {
  std::string buffer(4096, ' ');
  return CountLines(name, buffer);
}

// Every counted line is there for the text input to read, and no more.
TEST(LineCountAgreementTest, EveryCountedLineIsThereForTheTextInput) {
  auto lines_read = [](const std::string& name) {
    TextInputFile in;
    EXPECT_TRUE(in.open(name).ok());
    int lines = 0;
    std::string line;
    while (!in.at_end() && in.read_line(line).ok()) {
      ++lines;
    }
    return lines;
  };
  ScratchDirectory scratch;
  for (const LineEndCase& c : kLineEndCases) {
    scratch.write("DATA.TXT", c.bytes);
    EXPECT_EQ(Count("DATA.TXT"), lines_read("DATA.TXT")) << '"' << c.bytes << '"';
  }
  std::string text;
  const char* kEnds[] = {"\r\n", "\r", "\n", "\n\r", ""};
  for (int k = 0; k < 3000; ++k) {
    text += std::string(static_cast<std::size_t>(k % 97), 'y') + kEnds[k % 5];
  }
  scratch.write("MIXED.TXT", text);
  EXPECT_EQ(Count("MIXED.TXT"), lines_read("MIXED.TXT"));
}

}  // namespace
}  // namespace tovmu
