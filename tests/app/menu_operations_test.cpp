// The menu's operations reached from the main menu of the whole program: each one runs its
// road and comes back to the menu, with the files it writes as they must be.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/configuration_fixture.h"
#include "harness/headless_program.h"

namespace tovmu {
namespace {

using namespace std::string_literals;
using testing::ConfigurationText;
using testing::DatabasesNamed;
using testing::FixtureDatabase;
using testing::HeadlessProgram;
using testing::HeadlessRunResult;
using testing::NarrowDatabase;
using testing::ScratchDirectory;

// The wizard's answers from the layout on, for a new database of one field 5 wide keyed on it
// twice: the entry they make is AddedDatabase().
void AnswerTheNewDatabasesLayout(HeadlessProgram& program) {
  program.answer("1").answer("5").press(keys::kEnter);
  program.answer("Desc").answer("Head").answer("1").answer("Key").answer("1").answer("Key");
  program.press(keys::kEnter).press(keys::kEnter);
}

FixtureDatabase AddedDatabase() {
  FixtureDatabase added;
  added.name = "NEW";
  added.widths = {5};
  added.index_name_1 = "Key";
  added.index_field_2 = 1;
  added.index_name_2 = "Key";
  added.description = "Desc";
  added.heading = "Head";
  return added;
}

// The configuration's one database before the new one is added.
FixtureDatabase PartsDatabase() {
  FixtureDatabase parts;
  parts.name = "PARTS";
  return parts;
}

TEST(DeleteDatabaseMenuTest, ChoiceThreeDeletesAndGoesBackToTheMenu) {
  ScratchDirectory dir;
  std::vector<FixtureDatabase> databases = DatabasesNamed({"A", "B"});
  dir.write("t.cfg", ConfigurationText(databases));
  HeadlessProgram program;
  program.press(keys::kEnter).answer("3").answer("1").answer("");

  HeadlessRunResult result = program.run({"t.cfg"});
  EXPECT_TRUE(result.script_exhausted);
  EXPECT_EQ(program.text(24, 32, 16), "Select an Option");
  EXPECT_EQ(dir.read("t.cfg"), ConfigurationText({databases[1]}));
}

TEST(AddDatabaseMenuTest, ChoiceTwoAddsTheNextEntryAndGoesBackToTheMenu) {
  ScratchDirectory dir;
  FixtureDatabase parts = PartsDatabase();
  dir.write("t.cfg", ConfigurationText({parts}));
  dir.write("NEW.TXT", "x\r\n");
  HeadlessProgram program;
  program.press(keys::kEnter).answer("2");
  program.answer("new.txt").press(keys::kEnter);
  AnswerTheNewDatabasesLayout(program);

  HeadlessRunResult result = program.run({"t.cfg"});
  EXPECT_TRUE(result.script_exhausted);
  EXPECT_EQ(program.text(24, 32, 16), "Select an Option");
  FixtureDatabase added = AddedDatabase();
  EXPECT_EQ(dir.read("t.cfg"), ConfigurationText({parts, added}));
  EXPECT_EQ(dir.read("NEW.idx"), "X    \x01\x00"s);
}

// A database started from nothing: choice 2 makes its data file empty with the entry, and
// choice 4 then fills it like any other.
TEST(AddDatabaseMenuTest, ANewEmptyDataFileIsFilledWithChoiceFour) {
  ScratchDirectory dir;
  FixtureDatabase parts = PartsDatabase();
  dir.write("t.cfg", ConfigurationText({parts}));
  HeadlessProgram program;
  program.press(keys::kEnter).answer("2");
  program.answer("new.txt").answer("").press(keys::kEnter);
  AnswerTheNewDatabasesLayout(program);
  program.answer("4").answer("2").type("abcdefg").press(keys::kEsc);
  for (Key key : {keys::kEnter, Key::Char('n'), keys::kEnter, keys::kEnter}) {
    program.display().press_when_waiting(key);  // save, no sort, the build's "Press any key"
  }

  HeadlessRunResult result = program.run({"t.cfg"});
  EXPECT_TRUE(result.script_exhausted);
  EXPECT_EQ(program.text(24, 32, 16), "Select an Option");
  FixtureDatabase added = AddedDatabase();
  EXPECT_EQ(dir.read("t.cfg"), ConfigurationText({parts, added}));
  std::string line = "abcdefg";
  line.resize(79, ' ');
  EXPECT_EQ(dir.read("NEW.TXT"), line + "\r\n");
  EXPECT_EQ(dir.read("NEW.idx"), "ABCDE\x01\x00"s);
}

TEST(IndexBuilderMenuTest, ReindexFromTheMenuBuildsSavesAndGoesBackToTheMenu) {
  ScratchDirectory dir;
  FixtureDatabase products = NarrowDatabase("PROD");
  dir.write("t.cfg", ConfigurationText({products}) + "dropped on the rewrite\r\n");
  dir.write("PROD.TXT", "abcdefg\r\n");
  HeadlessProgram program;
  program.press(keys::kEnter).answer("1").answer("1").press(keys::kEnter);

  HeadlessRunResult result = program.run({"t.cfg"});
  EXPECT_TRUE(result.script_exhausted);
  EXPECT_EQ(program.text(24, 32, 16), "Select an Option");
  EXPECT_EQ(dir.read("t.cfg"), ConfigurationText({products}));
  EXPECT_EQ(dir.read("PROD.idx"), "ABCD\x01\x00"s);
  EXPECT_EQ(dir.read("PROD.inx"), "EFG");
}

TEST(EditDatabaseMenuTest, ChoiceFourEditsSavesIndexesAndGoesBackToTheMenu) {
  ScratchDirectory dir;
  FixtureDatabase products = NarrowDatabase("PROD");
  dir.write("t.cfg", ConfigurationText({products}));
  dir.write("PROD.TXT", "bcdefghi\r\n");
  HeadlessProgram program;
  program.press(keys::kEnter).answer("4").answer("1").type("a").press(keys::kEsc);
  for (Key key : {keys::kEnter, Key::Char('n'), keys::kEnter, keys::kEnter}) {
    program.display().press_when_waiting(key);  // save, no sort, the build's "Press any key"
  }

  HeadlessRunResult result = program.run({"t.cfg"});
  EXPECT_TRUE(result.script_exhausted);
  EXPECT_EQ(program.text(24, 32, 16), "Select an Option");
  std::string line = "abcdefghi";
  line.resize(79, ' ');
  EXPECT_EQ(dir.read("PROD.TXT"), line + "\r\n");
  EXPECT_EQ(dir.read("PROD.idx"), "ABCD\x01\x00"s);
  EXPECT_EQ(dir.read("t.cfg"), ConfigurationText({products}));
}

}  // namespace
}  // namespace tovmu
