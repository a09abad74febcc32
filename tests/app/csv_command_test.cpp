// The words of --export and --import: the places, the options anywhere among them, and every
// word refused with what is wrong.
#include "app/csv_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace tovmu {
namespace {

using Words = std::vector<std::string>;

// The places are taken in a fixed order, configuration file, database, file, once the options
// among them are set aside.
TEST(CsvCommandTest, WordsGiveTheModeThePlacesAndTheOptions) {
  CommandLine exported = ParseCommandLine({"--export", "--bom", "t.cfg", "prod", "--no-header"});
  // Fatal, unlike the checks below: after a usage error the csv fields would only add misleading
  // failures, so the test stops here and prints the problem.
  ASSERT_EQ(exported.mode, RunMode::kExport) << exported.problem;
  EXPECT_EQ(exported.csv.config_path, "t.cfg");
  EXPECT_EQ(exported.csv.database, "prod");
  // An export without a file gets "-". An import has no such default and is refused without its
  // file.
  EXPECT_EQ(exported.csv.file, "-");
  EXPECT_TRUE(exported.csv.export_options.bom);
  EXPECT_FALSE(exported.csv.export_options.header);
  EXPECT_EQ(exported.csv.export_options.delimiter, ',');

  // The word "tab" becomes the character '\t'. "--" ends the options, so "--odd.csv" after it is
  // the file and not an unknown option.
  CommandLine imported =
      ParseCommandLine({"--import", "--delimiter", "tab", "t.cfg", "2", "--cp437", "--cut",
                        "--sort", "--dry-run", "--header", "--", "--odd.csv"});
  ASSERT_EQ(imported.mode, RunMode::kImport) << imported.problem;
  EXPECT_EQ(imported.csv.database, "2");
  EXPECT_EQ(imported.csv.file, "--odd.csv");
  EXPECT_EQ(imported.csv.import_options.delimiter, '\t');
  EXPECT_TRUE(imported.csv.import_options.cp437);
  EXPECT_TRUE(imported.csv.import_options.cut);
  EXPECT_EQ(imported.csv.import_options.header, CsvHeaderRule::kPresent);
  EXPECT_TRUE(imported.csv.sort);
  EXPECT_TRUE(imported.csv.dry_run);

  // Together with --header above, these rows cover the three header rules; with neither option the
  // rule is kDetect. A single "-" counts as a place, not as an option.
  const struct {
    Words words;
    char delimiter;
    CsvHeaderRule header;
  } kForms[] = {
      {{"--import", "t.cfg", "P", "-"}, ',', CsvHeaderRule::kDetect},
      {{"--import", "--delimiter=;", "t.cfg", "P", "-", "--no-header"},
       ';',
       CsvHeaderRule::kAbsent},
      {{"--import", "--delimiter=,", "t.cfg", "P", "-"}, ',', CsvHeaderRule::kDetect},
  };
  for (const auto& form : kForms) {
    CommandLine command = ParseCommandLine(form.words);
    ASSERT_EQ(command.mode, RunMode::kImport) << command.problem;
    EXPECT_EQ(command.csv.import_options.delimiter, form.delimiter);
    EXPECT_EQ(command.csv.import_options.header, form.header);
  }
}

TEST(CsvCommandTest, WrongWordsSayWhatIsWrong) {
  // An export takes two or three places and an import exactly three, so the first three rows miss
  // by one. --cut and --bom each belong to the other mode. The last two rows give options that are
  // accepted alone but contradict each other.
  const struct {
    Words words;
    const char* problem;
  } kCases[] = {
      {{"--export", "t.cfg"}, "--export takes CONFIG-FILE DATABASE [FILE]"},
      {{"--export", "t.cfg", "P", "a.csv", "b.csv"}, "--export takes CONFIG-FILE DATABASE [FILE]"},
      {{"--import", "t.cfg", "P"}, "--import takes CONFIG-FILE DATABASE FILE"},
      {{"--import", "t.cfg", "", "a.csv"}, "--import takes no empty words"},
      {{"--export", "--cut", "t.cfg", "P"}, "--export has no option --cut"},
      {{"--import", "--bom", "t.cfg", "P", "-"}, "--import has no option --bom"},
      {{"--import", "--delimiter=|", "t.cfg", "P", "-"},
       "--delimiter takes \",\", \";\" or tab, not \"|\""},
      {{"--import", "t.cfg", "P", "-", "--delimiter"},
       "--delimiter needs a value: \",\", \";\" or tab"},
      {{"--import", "--header", "--no-header", "t.cfg", "P", "-"},
       "--header and --no-header cannot both be given"},
      {{"--export", "--bom", "--cp437", "t.cfg", "P"},
       "--bom marks UTF-8 text, and --cp437 writes code page 437"},
  };
  for (const auto& c : kCases) {
    CommandLine command = ParseCommandLine(c.words);
    // The expected message is the label, since it tells the rows apart better than their first
    // word does.
    EXPECT_EQ(command.mode, RunMode::kUsageError) << c.problem;
    EXPECT_EQ(command.problem, c.problem);
  }
}

}  // namespace
}  // namespace tovmu
