// What a long index build costs the terminal: the real tovmu reindexes a data file of the most
// lines an index can number, in a pseudo-terminal, while the bytes it sends are counted. The
// counter changes on every line, but it only lands in screen memory; the terminal gets at most
// a few dozen updates a second of one short row.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "doorfiles/derived_files.h"
#include "harness/configuration_fixture.h"
#include "harness/headless_program.h"
#include "pty_terminal.h"
#include "terminal_checks.h"

namespace tovmu::e2e {
namespace {

constexpr std::size_t kMostBytesForTheBuild = 100 * 1024;

TEST(IndexBuildOutputTest, LongestDataFileSendsLessThan100KilobytesDuringTheBuild) {
  testing::ScratchDirectory scratch;
  scratch.write("TOVREL.CFG", testing::ConfigurationText(testing::DatabasesNamed({"PRODUCTS"})));
  std::string data;
  for (int i = 1; i <= kMaxDataLines; ++i) {
    std::string line = "Maker " + std::to_string(i / 20);
    line.resize(20, ' ');
    line += "Item number " + std::to_string(i);
    line.resize(70, ' ');
    data += line + "  $ 9.99\r\n";
  }
  scratch.write("PRODUCTS.TXT", data);

  PtyTerminal terminal({TOVMU_BINARY, "TOVREL.CFG"});
  ASSERT_TRUE(terminal.wait_for_text(12, 27, "Press a key to begin")) << terminal.row(12);
  terminal.send(" ");
  ASSERT_TRUE(terminal.wait_for_text(11, 10, "Select [1-5]? ")) << terminal.row(11);
  terminal.send("1\r");
  ASSERT_TRUE(terminal.wait_for_text(5, 1, "Select a file to index? ")) << terminal.row(5);
  terminal.send("1");
  terminal.settle();

  std::size_t before = terminal.bytes_received();
  terminal.send("\r");
  ASSERT_TRUE(terminal.wait_for_text(12, 31, "Indexing Completed!", std::chrono::seconds(60)))
      << terminal.row(20);
  terminal.settle();
  std::size_t sent = terminal.bytes_received() - before;
  EXPECT_LT(sent, kMostBytesForTheBuild) << sent << " bytes";
  RecordProperty("bytes_sent_during_build", static_cast<int>(sent));

  EXPECT_EQ(std::filesystem::file_size(scratch.path() / "PRODUCTS.dat"), 80u * kMaxDataLines);
  EXPECT_EQ(std::filesystem::file_size(scratch.path() / "PRODUCTS.inx"), 50u * kMaxDataLines);

  terminal.send(" ");
  ASSERT_TRUE(terminal.wait_for_text(11, 10, "Select [1-5]? ")) << terminal.row(11);
  terminal.send("5\r");
  EXPECT_TRUE(terminal.wait_exit().has_value());
  ExpectTerminalRestored(terminal);
}

}  // namespace
}  // namespace tovmu::e2e
