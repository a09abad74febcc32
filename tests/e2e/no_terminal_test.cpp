// tovmu with its standard input and output redirected: what it prints without a terminal, and
// the options that never need one.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness/configuration_fixture.h"
#include "harness/headless_program.h"
#include "harness/redirected_run.h"

namespace tovmu::e2e {
namespace {

using testing::ProgramOutcome;

// tovmu run in the current directory without a terminal (RunRedirected).
ProgramOutcome RunTovmu(const std::vector<std::string>& arguments) {
  return testing::RunRedirected(TOVMU_BINARY, arguments);
}

// A scratch directory also serves as the working directory of the run, so it has to exist before
// RunTovmu is called. Names starting with a dot count as entries too: a leftover lock such as
// .NEW.CFG.lock would make this false.
bool DirectoryIsEmpty(const testing::ScratchDirectory& scratch) {
  return std::filesystem::is_empty(scratch.path());
}

// Compared with the whole of standard output, so the blank middle row and the final newline matter
// as well.
constexpr const char* kUsage =
    "         You MUST include the path/name of the Tovrel config file when running\n"
    "\n"
    "         `tovmu.exe'.  Example: TOVMU tovrel1.cfg\n";

TEST(WithoutTerminal, HelpAndVersionPrintAndCreateNothing) {
  struct Case {
    const char* option;
    const char* starts_with;
  };
  constexpr Case kCases[] = {{"--help", "Usage: tovmu CONFIG-FILE\n"}, {"--version", "tovmu "}};
  for (const Case& c : kCases) {
    // A new directory for each option, so that a file left by --help cannot be blamed on
    // --version.
    testing::ScratchDirectory scratch;
    ProgramOutcome outcome = RunTovmu({c.option});
    EXPECT_EQ(outcome.status, 0) << c.option;
    // rfind from position 0 can match only at the start, which makes this a prefix test: "tovmu "
    // accepts whatever version text follows.
    EXPECT_EQ(outcome.out.rfind(c.starts_with, 0), 0u) << outcome.out;
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(DirectoryIsEmpty(scratch)) << c.option;
  }
}

TEST(WithoutTerminal, UsageMessageComesOutAsPlainLines) {
  testing::ScratchDirectory scratch;
  ProgramOutcome outcome = RunTovmu({});
  // Any nonzero status will do here, and the usage text is expected on standard output, not on
  // standard error.
  EXPECT_NE(outcome.status, 0);
  EXPECT_EQ(outcome.out, kUsage);
  EXPECT_EQ(outcome.err, "");
  EXPECT_TRUE(DirectoryIsEmpty(scratch));
}

// The check only reads: a mistyped name leaves no file behind.
TEST(WithoutTerminal, MissingConfigurationGetsTheUsageAndCreatesNothing) {
  testing::ScratchDirectory scratch;
  ProgramOutcome outcome = RunTovmu({"NEW.CFG"});
  EXPECT_NE(outcome.status, 0);
  EXPECT_EQ(outcome.out, kUsage);
  EXPECT_EQ(outcome.err, "");
  EXPECT_TRUE(DirectoryIsEmpty(scratch));
}

TEST(WithoutTerminal, AValidConfigurationNeedsATerminal) {
  testing::ScratchDirectory scratch;
  std::string config = testing::ConfigurationText(testing::DatabasesNamed({"HARDWARE"}));
  scratch.write("TOVREL.CFG", config);
  ProgramOutcome outcome = RunTovmu({"TOVREL.CFG"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  // Unlike the usage text, this refusal goes to standard error and leaves standard output empty.
  EXPECT_EQ(outcome.err,
            "tovmu: needs a terminal (standard input and output must be a terminal)\n");
  EXPECT_EQ(scratch.read("TOVREL.CFG"), config);
}

}  // namespace
}  // namespace tovmu::e2e
