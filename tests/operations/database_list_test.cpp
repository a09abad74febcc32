// Listing, selecting and deleting databases: the list, the selection's question both ways and
// the entry number it gives, the delete prompts on screen, and deleting the first, middle, last
// and only entry with every kind of answer at the confirmation, checked in the catalogue, in
// the rewritten configuration file and on the data files, which stay.
#include "operations/database_list.h"
#include "operations/delete_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/configuration_file.h"
#include "harness/configuration_fixture.h"
#include "harness/headless_machine.h"
#include "harness/scratch_directory.h"
#include "platform/program_end.h"

namespace tovmu {
namespace {

using testing::ConfigurationText;
using testing::FixtureDatabase;
using testing::HeadlessMachine;
using testing::ScratchDirectory;

// Databases that differ in every field, so a shifted entry that lost a value shows.
std::vector<FixtureDatabase> Databases(const std::vector<std::string>& names) {
  std::vector<FixtureDatabase> databases;
  // Counts from 1, so it equals the entry number the catalogue gives the same database.
  int n = 0;
  for (const std::string& name : names) {
    ++n;
    FixtureDatabase d;
    d.name = name;
    // The field count runs from 1 to 5 and the width grows with the position. The first database
    // gets two fields of 3, the third four fields of 5, and the fifth a single field of 7 because
    // 5 % 5 is 0.
    d.widths = std::vector<int>(static_cast<std::size_t>(1 + n % 5), 2 + n);
    d.index_field_1 = 1;
    // The second index is on the last field, so it changes with the field count. Where there is
    // just one field, as in the fifth and tenth databases, both indexes share field 1.
    d.index_field_2 = static_cast<int>(d.widths.size());
    d.index_name_1 = "Maker " + name;
    d.index_name_2 = "Item " + name;
    d.description = name + " products";
    d.heading = " Heading of " + name;
    databases.push_back(d);
  }
  return databases;
}

// Tests that need one configuration call Configure first. Those that loop over different lists of
// names build their own directory, machine, session and catalogue in the loop, so no case sees the
// screen or the files of another.
class DatabaseListTest : public ::testing::Test {
 protected:
  void Configure(const std::vector<std::string>& names) {
    databases_ = Databases(names);
    dir_.write("t.cfg", ConfigurationText(databases_));
    for (const std::string& name : names) {
      for (const char* ending : {".TXT", ".dat", ".idx", ".inx"}) {
        // The contents are the file's own name, so a later read shows at once whether the file was
        // touched or mixed up with another.
        dir_.write(name + ending, name + ending);
      }
    }
    session_.config_path = "t.cfg";
    ASSERT_TRUE(read_configuration("t.cfg", catalogue_).ok());
    session_.console.set_quit_trap(true);
  }

  std::vector<std::string> CatalogueNames() const {
    std::vector<std::string> names;
    // Entries are numbered from 1 up to and including the count; the names come back in entry
    // order, so a comparison also catches entries that moved wrongly.
    for (int i = 1; i <= catalogue_.database_count; ++i) {
      names.push_back(catalogue_.entry(i).database_name);
    }
    return names;
  }

  // Declared first, so the scratch directory is current before the other members exist and goes
  // after them.
  ScratchDirectory dir_;
  HeadlessMachine program_;
  // Built from program_'s machine, so it must stay declared after program_.
  Session session_{program_.machine()};
  Catalogue catalogue_;
  std::vector<FixtureDatabase> databases_;
};

TEST_F(DatabaseListTest, ListsFromRowSevenAndLeavesTheCursorBelow) {
  Configure({"PARTS", "B", "DATA\\C"});
  list_databases(session_, catalogue_);
  // Six empty rows, three entries and sixteen empty rows make the 25 rows of the screen.
  EXPECT_EQ(program_.dump(),
            std::string(6, '\n') + "{1) PARTS\n{2) B\n{3) DATA\\C\n" + std::string(16, '\n'));
  EXPECT_EQ(program_.attribute(7, 1), MakeAttribute(11, 1));
  EXPECT_EQ(program_.attribute(23, 80), MakeAttribute(11, 1)) << "work region cleared";
  EXPECT_EQ(program_.attribute(24, 1), MakeAttribute(7, 0)) << "status row left alone";
  // Three entries fill rows 7 to 9, so the cursor waits on row 10.
  EXPECT_EQ(session_.console.row(), 10);
  EXPECT_EQ(session_.console.column(), 1);
}

// The one selection that reindexing, deleting and editing ask through, both ways: where the
// question stands and in which colours; the drawing order, shown by the colours the status row
// is cleared in (the list's, or those in force before); and the entry number each answer gives.
TEST_F(DatabaseListTest, SelectionAsksWhereItsPlaceSaysAndGivesTheEntryNumber) {
  Configure({"A", "B", "C"});
  struct Place {
    QuestionPlace place;
    int question_row;
    std::uint8_t question_colours;
    std::uint8_t status_row_cleared_in;
  };
  // With three databases the list ends on row 9. The lower question leaves row 10 blank and stands
  // on row 11, while the upper one stands on row 5, above the list.
  const Place kPlaces[] = {
      {QuestionPlace::kTopOfRegion, 5, MakeAttribute(14, 5), MakeAttribute(11, 1)},
      {QuestionPlace::kBelowList, 11, MakeAttribute(11, 1), MakeAttribute(2, 0)},
  };
  struct Answer {
    const char* typed;
    int entry;
  };
  // A leading blank is accepted. Zero stands for no selection, and an empty answer, text, a
  // negative number or one above the three databases all come to it.
  const Answer kAnswers[] = {{"1", 1}, {"3", 3}, {" 2", 2}, {"", 0},
                             {"0", 0}, {"4", 0}, {"x", 0},  {"-1", 0}};
  for (const Place& p : kPlaces) {
    for (const Answer& a : kAnswers) {
      SCOPED_TRACE(std::string(p.place == QuestionPlace::kTopOfRegion ? "top" : "below") +
                   ", answer '" + a.typed + "'");
      HeadlessMachine program;
      Session session(program.machine());
      // These colours must differ from the list's 11 on 1; otherwise the status row would look the
      // same whichever was drawn first.
      session.console.colour(2, 0);
      program.answer(a.typed);
      const DatabaseQuestion question = {.title = "Pick a Base",
                                         .title_foreground = 14,
                                         .title_background = 5,
                                         .question = "Which one? ",
                                         .field_column = 14,
                                         .place = p.place};

      EXPECT_EQ(select_database(session, catalogue_, question), a.entry);
      EXPECT_EQ(program.display().keys_left(), 0u);
      EXPECT_EQ(program.text(7, 1, 6), "{1) A ");
      EXPECT_EQ(program.text(24, 32, 11), "Pick a Base");
      EXPECT_EQ(program.attribute(24, 32), MakeAttribute(14, 5));
      // Column 1 lies left of the title, which starts at column 32, so it still shows the colours
      // the row was cleared in.
      EXPECT_EQ(program.attribute(24, 1), p.status_row_cleared_in);
      // The question with its blank takes 11 columns and the field starts at 14, so columns 12 and
      // 13 must be blank too.
      EXPECT_EQ(program.text(p.question_row, 1, 13), "Which one?   ");
      EXPECT_EQ(program.attribute(p.question_row, 1), p.question_colours);
      EXPECT_EQ(program.attribute(p.question_row, 14), MakeAttribute(15, 4)) << "the field";
      EXPECT_EQ(program.attribute(p.question_row, 15), MakeAttribute(15, 4)) << "two wide";
      EXPECT_EQ(program.attribute(p.question_row, 16), MakeAttribute(11, 1));
    }
  }
}

TEST_F(DatabaseListTest, PromptsStandBelowTheListAndNameTheSelection) {
  struct Case {
    std::vector<std::string> names;
    int prompt_row;
  };
  // The prompt row is 7 plus the number of entries plus one blank row: 7 + 3 + 1 = 11 and 7 + 10 +
  // 1 = 18.
  const Case kCases[] = {
      {{"A", "B", "C"}, 11},
      {{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}, 18},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.names.size());
    // Becomes the current directory for this case, so the relative t.cfg below is the one written
    // here and not the fixture's.
    ScratchDirectory dir;
    HeadlessMachine program;
    Session session(program.machine());
    dir.write("t.cfg", ConfigurationText(Databases(c.names)));
    session.config_path = "t.cfg";
    Catalogue catalogue;
    ASSERT_TRUE(read_configuration("t.cfg", catalogue).ok());
    program.answer("2").answer("n");

    delete_database(session, catalogue);
    EXPECT_EQ(program.text(24, 32, 17), "Delete a database");
    EXPECT_EQ(program.attribute(24, 32), MakeAttribute(7, 1));
    EXPECT_EQ(program.text(c.prompt_row, 1, 46), "Select a file # to delete ( ENTER ) = None? 2 ");
    // The prompt text is 44 characters long, so its answer field begins at column 45.
    EXPECT_EQ(program.attribute(c.prompt_row, 45), MakeAttribute(15, 4));
    EXPECT_EQ(program.text(c.prompt_row + 1, 1, 14), "Delete 'B'? n ");
    EXPECT_EQ(program.attribute(c.prompt_row + 1, 1), MakeAttribute(11, 1));
  }
}

TEST_F(DatabaseListTest, DeletesFirstMiddleLastAndOnlyEntryUnlessTheAnswerIsNo) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    int selection;
  };
  const Case kCases[] = {
      {"first", {"A", "B", "C"}, 1},
      {"middle", {"A", "B", "C"}, 2},
      {"last", {"A", "B", "C"}, 3},
      {"only", {"A"}, 1},
  };
  struct Confirmation {
    const char* answer;
    bool deletes;
  };
  // Just "n" and "N" keep the entry. Enter alone and an unrelated letter such as "x" both delete
  // it.
  const Confirmation kConfirmations[] = {
      {"", true}, {"y", true}, {"x", true}, {"n", false}, {"N", false},
  };
  for (const Case& c : kCases) {
    for (const Confirmation& confirmation : kConfirmations) {
      SCOPED_TRACE(std::string(c.what) + ", answer '" + confirmation.answer + "'");
      ScratchDirectory dir;
      HeadlessMachine program;
      Session session(program.machine());
      std::vector<FixtureDatabase> databases = Databases(c.names);
      // Kept as text before the deletion, so a refused one can be checked byte for byte.
      std::string original = ConfigurationText(databases);
      dir.write("t.cfg", original);
      for (const std::string& name : c.names) {
        dir.write(name + ".TXT", "data of " + name);
        dir.write(name + ".dat", "records of " + name);
      }
      session.config_path = "t.cfg";
      Catalogue catalogue;
      ASSERT_TRUE(read_configuration("t.cfg", catalogue).ok());
      program.answer(std::to_string(c.selection)).answer(confirmation.answer);

      delete_database(session, catalogue);
      EXPECT_EQ(program.display().keys_left(), 0u) << "both questions were asked";
      if (confirmation.deletes) {
        // Selections count from 1 and the vector from 0: selection 2 removes element 1, leaving A
        // and C. Deleting the only entry leaves an empty list, and the file must then match a
        // configuration without databases.
        databases.erase(databases.begin() + (c.selection - 1));
        EXPECT_EQ(dir.read("t.cfg"), ConfigurationText(databases));
      } else {
        EXPECT_EQ(dir.read("t.cfg"), original);
      }
      EXPECT_EQ(catalogue.database_count, static_cast<int>(databases.size()));
      for (int i = 1; i <= catalogue.database_count; ++i) {
        EXPECT_EQ(catalogue.entry(i).database_name,
                  databases[static_cast<std::size_t>(i - 1)].name);
      }
      // Goes through the names from before the deletion, so the deleted database's files are
      // checked as well.
      for (const std::string& name : c.names) {
        EXPECT_EQ(dir.read(name + ".TXT"), "data of " + name);
        EXPECT_EQ(dir.read(name + ".dat"), "records of " + name);
      }
    }
  }
}

TEST_F(DatabaseListTest, SelectionOutOfRangeGoesBackWithoutAsking) {
  Configure({"A", "B", "C"});
  const std::string original = dir_.read("t.cfg");
  for (const char* selection : {"0", "4", "", "x", "-1"}) {
    SCOPED_TRACE(selection);
    // No second answer is scripted: a confirmation question would run out of keys and throw. The
    // same catalogue serves each selection in turn, so one wrong deletion would also show in the
    // later rounds.
    program_.answer(selection);
    delete_database(session_, catalogue_);
    // With three databases the selection stands on row 11 and a confirmation would stand on row
    // 12.
    EXPECT_EQ(program_.row(12), std::string(80, ' ')) << "no confirmation row";
    EXPECT_EQ(CatalogueNames(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(dir_.read("t.cfg"), original);
  }
}

TEST_F(DatabaseListTest, DeletedEntryIsGoneAfterARestart) {
  Configure({"A", "B", "C"});
  program_.answer("2").answer("");
  delete_database(session_, catalogue_);
  EXPECT_EQ(CatalogueNames(), (std::vector<std::string>{"A", "C"}));
  // A separate catalogue filled from the rewritten file stands in for the restart; catalogue_
  // would show just what is in memory.
  Catalogue reread;
  ASSERT_TRUE(read_configuration("t.cfg", reread).ok());
  ASSERT_EQ(reread.database_count, 2);
  EXPECT_EQ(reread.entry(2).database_name, "C");
  EXPECT_EQ(reread.entry(2).heading, catalogue_.entry(2).heading);
  // C was third and so has 1 + 3 % 5 = 4 fields, while B had 3. A count of 3 would mean that the
  // name moved up without its layout.
  EXPECT_EQ(reread.entry(2).field_count, 4);
  list_databases(session_, reread);
  EXPECT_EQ(program_.row(8).substr(0, 6), "{2) C ");
  // Row 9 held the third entry of the longer list, so it must have been cleared.
  EXPECT_EQ(program_.row(9), std::string(80, ' '));
  for (const char* file : {"B.TXT", "B.dat", "B.idx", "B.inx"}) {
    EXPECT_EQ(dir_.read(file), file) << "left on disk untouched";
  }
}

TEST_F(DatabaseListTest, ConfigurationThatCannotBeRewrittenEndsTheProgram) {
  Configure({"A", "B"});
  std::filesystem::create_directory(dir_.path() / "gone");
  // Changed after Configure has read the real file, so the catalogue is filled and it is the
  // rewrite that meets a directory that is not there.
  session_.config_path = "gone/t.cfg";
  std::filesystem::remove(dir_.path() / "gone");
  session_.errors.arm();
  program_.answer("1").answer("");
  try {
    delete_database(session_, catalogue_);
    // Without this, a deletion that returned normally would skip the handler and its status check.
    ADD_FAILURE() << "the deletion seemed saved";
  } catch (const ProgramEnd& end) {
    EXPECT_NE(end.status(), 0);
  }
  EXPECT_NE(program_.row(11).find(" 20 "), std::string::npos) << program_.row(11);
}

}  // namespace
}  // namespace tovmu
