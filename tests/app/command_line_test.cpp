// The command line's three ways to run, the two informational options and the usage errors.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>

namespace tovmu {
namespace {

// An option starts with two dashes: "-x.cfg" is still an interactive word, while the other test
// has "--" alone refused as an unknown option. In interactive mode config_path stays empty even
// for one plain file name, because the words are handed on untouched in arguments.
TEST(CommandLineTest, EachFormGivesItsModeAndWords) {
  using Words = std::vector<std::string>;
  struct Case {
    Words arguments;
    RunMode mode;
    std::string config_path;
    Words names;
  };
  const Case kCases[] = {
      {{"tovrel.cfg"}, RunMode::kInteractive, "", {}},
      {{}, RunMode::kInteractive, "", {}},  // the program's own usage screen
      {{"a.cfg", "b.cfg"}, RunMode::kInteractive, "", {}},
      {{"-x.cfg"}, RunMode::kInteractive, "", {}},
      {{"--help"}, RunMode::kHelp, "", {}},
      {{"--version"}, RunMode::kVersion, "", {}},
      {{"--reindex", "t.cfg"}, RunMode::kReindex, "t.cfg", {}},
      {{"--reindex", "t.cfg", "PROD", "tools"}, RunMode::kReindex, "t.cfg", {"PROD", "tools"}},
      {{"--check", "t.cfg"}, RunMode::kCheck, "t.cfg", {}},
  };
  for (const Case& c : kCases) {
    // front() on an empty list is undefined, so the row without words gets a label of its own.
    std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
    CommandLine command = ParseCommandLine(c.arguments);
    EXPECT_EQ(command.mode, c.mode) << shown;
    EXPECT_EQ(command.config_path, c.config_path) << shown;
    EXPECT_EQ(command.names, c.names) << shown;
    if (c.mode == RunMode::kInteractive) {
      EXPECT_EQ(command.arguments, c.arguments) << shown;
    }
  }
}

TEST(CommandLineTest, UsageErrorsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> arguments;
    const char* problem;
  };
  // An empty file name counts as a missing one: "--reindex" followed by "" gives the same problem
  // as "--reindex" alone.
  const Case kCases[] = {
      {{"--reindex"}, "--reindex needs the configuration file"},
      {{"--reindex", ""}, "--reindex needs the configuration file"},
      {{"--check"}, "--check needs the configuration file"},
      {{"--check", "t.cfg", "PROD"}, "--check takes one configuration file and no database names"},
      {{"--help", "x"}, "--help takes no other words"},
      {{"--version", "x"}, "--version takes no other words"},
      {{"--reindx", "t.cfg"}, "unknown option --reindx"},
      {{"--"}, "unknown option --"},
  };
  for (const Case& c : kCases) {
    CommandLine command = ParseCommandLine(c.arguments);
    // front() needs at least one word here, so a row with an empty list cannot be added to this
    // table.
    EXPECT_EQ(command.mode, RunMode::kUsageError) << c.arguments.front();
    EXPECT_EQ(command.problem, c.problem);
  }
}

TEST(CommandLineTest, HelpListsTheThreeWaysToRun) {
  std::string help = HelpText();
  // Searching backwards from position 0 can match only at the very start, so the help must open
  // with these three lines while whatever follows them stays free.
  EXPECT_EQ(help.rfind("Usage: tovmu CONFIG-FILE\n"
                       "       tovmu --reindex CONFIG-FILE [NAME...]\n"
                       "       tovmu --check CONFIG-FILE\n",
                       0),
            0u)
      << help;
}

}  // namespace
}  // namespace tovmu
