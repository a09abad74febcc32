// The whole program from its command line: the start-up check, the frame and the menu, quitting.
#include "app/program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "harness/configuration_fixture.h"
#include "harness/forked_child.h"
#include "harness/headless_program.h"
#include "platform/program_end.h"

namespace tovmu {
namespace {

using testing::ConfigurationText;
using testing::DatabasesNamed;
using testing::HeadlessProgram;
using testing::HeadlessRunResult;
using testing::ScratchDirectory;

constexpr std::string_view kUsage1 =
    "You MUST include the path/name of the Tovrel config file when running";
constexpr std::string_view kUsage2 = "`tovmu.exe'.  Example: TOVMU tovrel1.cfg";

void ExpectUsage(const HeadlessProgram& program, const HeadlessRunResult& result) {
  EXPECT_EQ(program.text(12, 10, static_cast<int>(kUsage1.size())), kUsage1);
  EXPECT_EQ(program.text(14, 10, static_cast<int>(kUsage2.size())), kUsage2);
  EXPECT_EQ(program.row(13), std::string(80, ' '));
  EXPECT_TRUE(result.keep_screen);
  EXPECT_NE(result.status, 0);
  EXPECT_FALSE(result.script_exhausted);
}

TEST(StartUpTest, WithoutAnArgumentShowsUsageAndCreatesNothing) {
  ScratchDirectory dir;
  // An empty word is treated like no word at all.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{""}}) {
    // A new program for each run, so the message of the run before cannot satisfy the check.
    HeadlessProgram program;
    ExpectUsage(program, program.run(arguments));
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Every file and directory under the current directory, links included, sorted.
std::vector<std::string> EverythingHere() {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::recursive_directory_iterator(".")) {
    names.push_back(item.path().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The start-up's look at the file only reads: a mistyped name, one in a directory found ignoring
// case, and a dangling link (to a name such as the system's nologin file, whose creation would
// lock other users out) all give the usage message and leave nothing behind.
TEST(StartUpTest, MissingFileShowsUsageAndCreatesNothing) {
  ScratchDirectory dir;
  // In capitals so that "data\new.cfg" below finds it only by ignoring case and taking the
  // backslash as a separator.
  std::filesystem::create_directory("DATA");
  std::filesystem::create_directory("etc");
  std::filesystem::create_symlink("etc/nologin", "dangling.cfg");
  // One link has a relative target and one an absolute target, as the two may be resolved in
  // different ways.
  std::filesystem::create_symlink(dir.path() / "etc" / "nologin", "absolute.cfg");
  const std::vector<std::string> before = EverythingHere();
  for (const char* name : {"new.cfg", "data\\new.cfg", "dangling.cfg", "absolute.cfg"}) {
    // The second run would meet whatever the first had left behind, so both must give the same
    // message and the same listing.
    for (int run = 0; run < 2; ++run) {
      HeadlessProgram program;
      ExpectUsage(program, program.run({name}));
      EXPECT_EQ(EverythingHere(), before) << name;
    }
  }
  EXPECT_FALSE(std::filesystem::exists("etc/nologin"));
}

// A configuration nobody may write (mode 444) still starts the program: the check opens
// nothing for writing. Root may open any file for writing, so as root the run is made by
// another user in a child process.
TEST(StartUpTest, ReadOnlyConfigurationStarts) {
  ScratchDirectory dir;
  dir.write("t.cfg", ConfigurationText(DatabasesNamed({"A"})));
  ASSERT_EQ(::chmod("t.cfg", 0444), 0);
  auto starts = [] {
    HeadlessProgram program;
    program.press(Key::Char(' '));
    HeadlessRunResult result = program.run({"t.cfg"});
    return result.script_exhausted && program.text(24, 32, 16) == "Select an Option" ? 0 : 1;
  };
  if (::geteuid() != 0) {
    EXPECT_EQ(starts(), 0);
    return;
  }
  ASSERT_EQ(::chown(dir.path().c_str(), testing::kOtherUser, testing::kOtherGroup), 0);
  ASSERT_EQ(::chown("t.cfg", testing::kOtherUser, testing::kOtherGroup), 0);
  EXPECT_EQ(testing::RunInChild(starts, testing::kOtherUser), 0);
}

TEST(StartUpTest, OneByteFileShowsUsageTwoBytesAreRead) {
  ScratchDirectory dir;
  dir.write("one.cfg", "x");
  HeadlessProgram one;
  ExpectUsage(one, one.run({"one.cfg"}));

  dir.write("two.cfg", "xy");
  HeadlessProgram two;
  two.press(keys::kEnter);
  HeadlessRunResult result = two.run({"two.cfg"});
  EXPECT_NE(result.status, 0) << "read, and refused as a configuration";
  EXPECT_NE(result.report.find("two.cfg"), std::string::npos) << result.report;
  EXPECT_EQ(two.text(10, 27, 26), "Reading Configuration File");
}

// A pipe as the configuration file must not hang the start-up check's open.
TEST(StartUpTest, PipeAsTheConfigurationFileEndsWithAReport) {
  ScratchDirectory dir;
  ASSERT_EQ(::mkfifo("pipe.cfg", 0644), 0);
  HeadlessProgram program;
  HeadlessRunResult result = program.run({"pipe.cfg"});
  EXPECT_NE(result.status, 0);
  EXPECT_FALSE(result.script_exhausted);
  EXPECT_NE(result.report.find("pipe.cfg"), std::string::npos) << result.report;
}

TEST(StartUpTest, WaitsAtPressAKeyToBegin) {
  ScratchDirectory dir;
  dir.write("t.cfg", ConfigurationText(DatabasesNamed({"A"})));
  HeadlessProgram program;
  HeadlessRunResult result = program.run({"t.cfg"});
  EXPECT_TRUE(result.script_exhausted);
  EXPECT_EQ(program.text(12, 27, 20), "Press a key to begin");
  EXPECT_EQ(program.attribute(12, 27), MakeAttribute(11, 1));
  EXPECT_EQ(program.attribute(12, 26), MakeAttribute(7, 0)) << "start-up colours elsewhere";
}

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("t.cfg", ConfigurationText(DatabasesNamed({"A", "B", "C"})));
    program_.press(Key::Char(' '));  // Press a key to begin
  }
  HeadlessRunResult run() { return program_.run({"t.cfg"}); }

  ScratchDirectory dir_;
  HeadlessProgram program_;
};

TEST_F(MenuTest, FrameAndMenuScreen) {
  ASSERT_TRUE(run().script_exhausted);
  // The dump drops blanks at the end of a row, so the prompt's last blank is not in it. The twelve
  // empty lines are rows 12 to 23, which puts the title on row 24 of 25.
  EXPECT_EQ(program_.dump(),
            "            Tovrel Door v4.02\xE1 Maintenance Utility\n"
            "                        Press 'F1' to Quit at Anytime\n"
            "\n"
            "\n"
            "         [1] Reindex an Existing Database (Text file)\n"
            "         [2] Add a database\n"
            "         [3] Delete a database\n"
            "         [4] Edit a Database\n"
            "         [5] Quit - Exit Program\n"
            "\n"
            "         Select [1-5]?\n"
            "\n\n\n\n\n\n\n\n\n\n\n\n"
            "                               Select an Option\n"
            "\n");
  // The heading is 38 characters from column 13, so it ends at 50. Columns 12 and 51 must already
  // have the surrounding colours, which catches a coloured bar that is one cell too long.
  EXPECT_EQ(program_.attribute(1, 13), MakeAttribute(14, 4));
  EXPECT_EQ(program_.attribute(1, 50), MakeAttribute(14, 4));
  EXPECT_EQ(program_.attribute(1, 12), MakeAttribute(11, 1));
  EXPECT_EQ(program_.attribute(1, 51), MakeAttribute(11, 1));
  EXPECT_EQ(program_.attribute(2, 25), MakeAttribute(15, 3));
  EXPECT_EQ(program_.attribute(2, 53), MakeAttribute(15, 3));
  EXPECT_EQ(program_.attribute(2, 54), MakeAttribute(11, 1));
  EXPECT_EQ(program_.attribute(3, 1), MakeAttribute(11, 1));
  EXPECT_EQ(program_.attribute(5, 10), MakeAttribute(11, 1));
  EXPECT_EQ(program_.attribute(24, 32), MakeAttribute(7, 1));
  // The prompt's 14 characters fill columns 10 to 23, so the field is the single cell at 24 and
  // column 25 is ordinary again.
  EXPECT_EQ(program_.attribute(11, 24), MakeAttribute(15, 4)) << "the field";
  EXPECT_EQ(program_.attribute(11, 25), MakeAttribute(11, 1));
  const CursorState& cursor = program_.screen().cursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.row, 11);
  EXPECT_EQ(cursor.column, 24);
}

// A refused answer does not leave the menu: the script runs out because the program asks again,
// with the cell blank, in the field's colours and the cursor back on it. The empty answer is
// refused like the others.
TEST_F(MenuTest, AnswersOutsideOneToFiveKeepAFreshFieldOpen) {
  for (const char* answer : {"", "0", "9", "x", "-"}) {
    HeadlessProgram program;
    program.press(Key::Char(' ')).answer(answer);
    ASSERT_TRUE(program.run({"t.cfg"}).script_exhausted) << answer;
    EXPECT_EQ(program.text(11, 24, 1), " ") << answer;
    EXPECT_EQ(program.attribute(11, 24), MakeAttribute(15, 4)) << answer;
    EXPECT_EQ(program.screen().cursor().row, 11) << answer;
    EXPECT_EQ(program.screen().cursor().column, 24) << answer;
    EXPECT_TRUE(program.screen().cursor().visible) << answer;
  }
}

// Looks at the characters only; the colours a screen was cleared in need a check of their own.
bool ScreenIsBlank(const HeadlessProgram& program) {
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    if (program.row(r) != std::string(80, ' ')) {
      return false;
    }
  }
  return true;
}

TEST_F(MenuTest, ChoiceFiveAndF1ClearTheScreenAndEndWithoutWriting) {
  std::string before = dir_.read("t.cfg");
  for (bool by_f1 : {false, true}) {
    HeadlessProgram program;
    program.press(Key::Char(' '));
    if (by_f1) {
      program.type("3").press(keys::kF1);
    } else {
      program.answer("5");
    }
    HeadlessRunResult result = program.run({"t.cfg"});
    EXPECT_FALSE(result.script_exhausted) << by_f1;
    EXPECT_EQ(result.status, 0) << by_f1;
    EXPECT_FALSE(result.keep_screen) << by_f1;
    EXPECT_TRUE(ScreenIsBlank(program)) << by_f1;
    // Cleared in the colours in force: the field's while it waits, light cyan on blue after.
    EXPECT_EQ(program.attribute(25, 80), by_f1 ? MakeAttribute(15, 4) : MakeAttribute(11, 1));
  }
  EXPECT_EQ(dir_.read("t.cfg"), before);
}

TEST_F(MenuTest, F1BeforeTheFirstKeyEndsTheProgram) {
  HeadlessProgram program;
  program.press(keys::kF1);
  HeadlessRunResult result = program.run({"t.cfg"});
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(result.script_exhausted);
  EXPECT_TRUE(ScreenIsBlank(program));
}

TEST_F(MenuTest, ReindexSelectionPromptAndOutOfRangeAnswersGoBackToTheMenu) {
  HeadlessProgram program;
  program.press(Key::Char(' ')).answer("1");
  ASSERT_TRUE(program.run({"t.cfg"}).script_exhausted);
  EXPECT_EQ(program.text(5, 1, 24), "Select a file to index? ");
  EXPECT_EQ(program.attribute(5, 1), MakeAttribute(7, 1)) << "the status title's colours";
  EXPECT_EQ(program.text(7, 1, 4), "{1) ");
  EXPECT_EQ(program.text(24, 32, 18), "Reindex a Database");
  // The prompt takes columns 1 to 24, so the field covers 25 and 26, wide enough for the number
  // 10.
  EXPECT_EQ(program.screen().cursor().column, 25);
  EXPECT_EQ(program.attribute(5, 26), MakeAttribute(15, 4)) << "a field two wide";

  // With three databases, 4 is the first number past the list and 0 the one below it. These and
  // the empty answer lead to the menu, not to a second question.
  for (const char* answer : {"4", "0", ""}) {
    HeadlessProgram back;
    back.press(Key::Char(' ')).answer("1").answer(answer);
    ASSERT_TRUE(back.run({"t.cfg"}).script_exhausted) << answer;
    EXPECT_EQ(back.text(11, 10, 14), "Select [1-5]? ") << answer;
    EXPECT_EQ(back.text(24, 32, 16), "Select an Option") << answer;
  }
}

// With ten databases in the file, choice 2 asks nothing and the menu's field is open again at
// column 24. Row 4 is blank on the menu, so text there would mean that the wizard had started.
TEST(MenuFullCatalogueTest, AddWithTenDatabasesRedrawsTheMenu) {
  ScratchDirectory dir;
  dir.write("t.cfg",
            ConfigurationText(DatabasesNamed({"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"})));
  HeadlessProgram program;
  program.press(Key::Char(' ')).answer("2");
  ASSERT_TRUE(program.run({"t.cfg"}).script_exhausted);
  EXPECT_EQ(program.text(11, 10, 14), "Select [1-5]? ");
  EXPECT_EQ(program.screen().cursor().column, 24);
  EXPECT_EQ(program.text(4, 1, 80), std::string(80, ' ')) << "no wizard header";
}

}  // namespace
}  // namespace tovmu
