// The command line's three ways to run, the two informational options and the usage errors.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace tovmu {
namespace {

// Feeds word lists to ParseCommandLine and compares the fields of the CommandLine it returns with
// tables of expected values. A wrong command line comes back as an ordinary value too, with mode
// kUsageError and the message in problem, so accepted and refused forms are tested alike. None of
// the tests creates a file: t.cfg is just a word here. The loops stream a word of the row into
// their expectations, because the failing line number is the same for every row. The help text is
// checked separately, as plain text.
TEST(CommandLineTest, EachFormGivesItsModeAndWords) {
  using Words = std::vector<std::string>;
  struct Case {
    Words arguments;
    RunMode mode;
    std::string config_path;
    Words names;
  };
  // One dash does not make an option: "-x.cfg" goes to the interactive program, while "--reindx"
  // in the next test is refused. Two plain words are no usage error either; they are handed on as
  // they stand.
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
    // front() on an empty vector is undefined, so the row without words needs a label of its own.
    std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
    CommandLine command = ParseCommandLine(c.arguments);
    EXPECT_EQ(command.mode, c.mode) << shown;
    EXPECT_EQ(command.config_path, c.config_path) << shown;
    EXPECT_EQ(command.names, c.names) << shown;
    // An interactive run keeps its words whole in arguments, and its config_path stays empty even
    // for "tovrel.cfg". The batch rows are covered by config_path and names instead.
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
  // Several rows sit at a border. 0 and 86401 are just outside the accepted seconds, and 86400 is
  // accepted in the next test. "--format=" has a value, the empty one, and is refused as a bad
  // value, while a last word "--format" has none and "needs a value". "--formats=json" shows that
  // a name must match whole, not by its beginning. "--format=json" followed by "--format plain"
  // counts as given twice, although the spellings differ.
  const Case kCases[] = {
      {{"--reindex"}, "--reindex needs the configuration file"},
      {{"--reindex", ""}, "--reindex needs the configuration file"},
      {{"--check"}, "--check needs the configuration file"},
      {{"--check", "t.cfg", "PROD"}, "--check takes one configuration file and no database names"},
      {{"--help", "x"}, "--help takes no other words"},
      {{"--version", "x"}, "--version takes no other words"},
      {{"--reindx", "t.cfg"}, "unknown option --reindx"},
      {{"--"}, "unknown option --"},
      {{"--format=json", "t.cfg"}, "--format goes with --check or --reindex"},
      {{"--check", "--format=xml", "t.cfg"}, "--format takes plain, json or nagios, not \"xml\""},
      {{"--check", "--format=", "t.cfg"}, "--format takes plain, json or nagios, not \"\""},
      {{"--reindex", "--format=nagios", "t.cfg"}, "--format=nagios goes with --check only"},
      {{"--check", "--format=json", "--format", "plain", "t.cfg"}, "--format is given twice"},
      {{"--check", "t.cfg", "--format"}, "--format needs a value"},
      {{"--check", "--metrics=", "t.cfg"}, "--metrics needs the name of the file to write"},
      {{"--reindex", "--timeout=5", "t.cfg"}, "--timeout goes with --check only"},
      {{"--check", "--timeout=0", "t.cfg"},
       "--timeout takes a whole number of seconds from 1 to 86400, not \"0\""},
      {{"--check", "--timeout=86401", "t.cfg"},
       "--timeout takes a whole number of seconds from 1 to 86400, not \"86401\""},
      {{"--check", "--timeout", "1.5", "t.cfg"},
       "--timeout takes a whole number of seconds from 1 to 86400, not \"1.5\""},
      {{"--check", "--timeout=-3", "t.cfg"},
       "--timeout takes a whole number of seconds from 1 to 86400, not \"-3\""},
      {{"--check", "--verbose", "t.cfg"}, "unknown option --verbose for --check"},
      {{"--check", "--formats=json", "t.cfg"}, "unknown option --formats=json for --check"},
      {{"--check", "--format=json"}, "--check needs the configuration file"},
  };
  for (const Case& c : kCases) {
    CommandLine command = ParseCommandLine(c.arguments);
    EXPECT_EQ(command.mode, RunMode::kUsageError) << c.arguments.front();
    EXPECT_EQ(command.problem, c.problem);
  }
}

// The batch modes' options, before or after the configuration file, as one word or two.
TEST(CommandLineTest, BatchOptionsAreTakenWhereverTheyStand) {
  using Words = std::vector<std::string>;
  // There is no column for the configuration file: every row names t.cfg, which the loop expects
  // directly.
  struct Case {
    Words arguments;
    RunMode mode;
    ReportFormat format;
    std::string metrics;
    int seconds;  // 0: no time limit
    Words names;
  };
  // The second word of a two-word option must not be left among the names: "json" and "30" after
  // t.cfg leave names empty. In the first --reindex row an option stands between PROD and tools,
  // and the names still come out in order. Rows without --format expect kPlain, the default.
  const Case kCases[] = {
      {{"--check", "--format=nagios", "t.cfg"}, RunMode::kCheck, ReportFormat::kNagios, "", 0, {}},
      {{"--check", "t.cfg", "--format", "json", "--timeout", "30"},
       RunMode::kCheck,
       ReportFormat::kJson,
       "",
       30,
       {}},
      {{"--check", "--metrics", "/var/lib/m.prom", "--timeout=86400", "t.cfg"},
       RunMode::kCheck,
       ReportFormat::kPlain,
       "/var/lib/m.prom",
       86400,
       {}},
      {{"--reindex", "--metrics=m.prom", "t.cfg", "PROD", "--format=json", "tools"},
       RunMode::kReindex,
       ReportFormat::kJson,
       "m.prom",
       0,
       {"PROD", "tools"}},
      {{"--reindex", "t.cfg", "--format=plain"},
       RunMode::kReindex,
       ReportFormat::kPlain,
       "",
       0,
       {}},
  };
  for (const Case& c : kCases) {
    CommandLine command = ParseCommandLine(c.arguments);
    // The first word is only the mode and repeats from row to row, so the second is the label;
    // every row therefore needs at least two words.
    EXPECT_EQ(command.mode, c.mode) << c.arguments[1];
    EXPECT_EQ(command.config_path, "t.cfg") << c.arguments[1];
    EXPECT_EQ(command.names, c.names) << c.arguments[1];
    EXPECT_EQ(command.options.format, c.format) << c.arguments[1];
    EXPECT_EQ(command.options.metrics_path, c.metrics) << c.arguments[1];
    // A missing limit is folded into 0 to fit the int column. No row can mean a real limit of 0,
    // since --timeout=0 is a usage error.
    EXPECT_EQ(command.options.time_limit.value_or(std::chrono::seconds(0)).count(), c.seconds)
        << c.arguments[1];
  }
}

// A plugin's command line that is wrong is still answered in the plugin's form.
TEST(CommandLineTest, AUsageErrorKeepsTheNagiosFormItAskedFor) {
  using Words = std::vector<std::string>;
  // Each row fails at a different point: no configuration file after a good format, a bad
  // --timeout that stands before the format is named, and nagios itself refused for --reindex. The
  // second row needs the format to be found even behind the first mistake.
  for (const Words& words : {Words{"--check", "--format=nagios"},
                             Words{"--check", "--timeout=x", "--format", "nagios", "t.cfg"},
                             Words{"--reindex", "--format=nagios", "t.cfg"}}) {
    CommandLine command = ParseCommandLine(words);
    EXPECT_EQ(command.mode, RunMode::kUsageError) << words[1];
    EXPECT_EQ(command.options.format, ReportFormat::kNagios) << words[1];
  }
  // Only the Nagios form is shown to survive an error: json was asked for here, and the missing
  // configuration file still leaves kPlain.
  EXPECT_EQ(ParseCommandLine({"--check", "--format=json"}).options.format, ReportFormat::kPlain);
}

TEST(CommandLineTest, HelpListsTheThreeWaysToRun) {
  std::string help = HelpText();
  // rfind with position 0 can match only at the very start, so a result of 0 means that the help
  // begins with this text; otherwise it is npos.
  EXPECT_EQ(help.rfind("Usage: tovmu CONFIG-FILE\n"
                       "       tovmu --reindex [--format=FORMAT] [--metrics=FILE] CONFIG-FILE "
                       "[NAME...]\n"
                       "       tovmu --check [--format=FORMAT] [--metrics=FILE] "
                       "[--timeout=SECONDS]\n",
                       0),
            0u)
      << help;
  // The line break and two spaces before the option find its own entry in the list. The usage
  // lines above also contain these words, but in brackets, and would satisfy a plain search.
  for (const char* option : {"--format=FORMAT", "--metrics=FILE", "--timeout=SECONDS"}) {
    EXPECT_NE(help.find("\n  " + std::string(option)), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace tovmu
