// Three readers split a data file into lines: the line count, the text input (which the index
// build reads the file with) and the edit operation's load, each walking the line-end kernel's
// bits its own way. They must agree on where lines end, or the build indexes other lines than
// the operator edited.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doorfiles/data_file_lines.h"
#include "files/line_count.h"
#include "files/text_input_file.h"
#include "harness/headless_machine.h"
#include "harness/line_end_cases.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::HeadlessMachine;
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

// The load's lines are the text input's, one for one, and as many as the count gives.
TEST(LineCountAgreementTest, TheLoadHoldsTheLinesTheTextInputReads) {
  auto lines_read = [](const std::string& name) {
    TextInputFile in;
    EXPECT_TRUE(in.open(name).ok());
    std::vector<std::string> lines;
    std::string line;
    while (!in.at_end() && in.read_line(line).ok()) {
      lines.push_back(line);
    }
    return lines;
  };
  auto expect_agreement = [&](const std::string& name, const std::string& what) {
    HeadlessMachine machine;
    LineArray loaded;
    LoadResult result = LoadDataFile(machine.machine(), name, loaded);
    ASSERT_EQ(result.outcome, LoadOutcome::kLoaded) << what;
    const std::vector<std::string> read = lines_read(name);
    EXPECT_EQ(result.line_count, Count(name)) << what;
    ASSERT_EQ(result.line_count, static_cast<int>(read.size())) << what;
    for (std::size_t k = 0; k < read.size(); ++k) {
      ASSERT_EQ(loaded[static_cast<int>(k + 1)], read[k]) << what << ", line " << k + 1;
    }
  };
  ScratchDirectory scratch;
  for (const LineEndCase& c : kLineEndCases) {
    scratch.write("DATA.TXT", c.bytes);
    expect_agreement("DATA.TXT", ::testing::PrintToString(std::string(c.bytes)));
  }
  std::string text;
  const char* kEnds[] = {"\r\n", "\r", "\n", "\n\r", ""};
  for (int k = 0; k < 3000; ++k) {
    text += std::string(static_cast<std::size_t>(k % 97), 'y') + kEnds[k % 5];
  }
  scratch.write("MIXED.TXT", text);
  expect_agreement("MIXED.TXT", "mixed");
}

}  // namespace
}  // namespace tovmu
