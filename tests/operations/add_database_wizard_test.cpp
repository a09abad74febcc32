// The add wizard driven by scripted keys: every refusal on the way, the screens at the two
// single-key questions, and the end in the configuration file and the new database's derived
// files. A script that stops early ends the run at that question, so its screen can be read.
#include "operations/add_database_wizard.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "catalogue/configuration_file.h"
#include "harness/configuration_fixture.h"
#include "harness/directory_listing.h"
#include "harness/headless_display.h"
#include "harness/headless_machine.h"
#include "harness/scoped_rename_step.h"
#include "harness/scratch_directory.h"
#include "platform/program_end.h"

namespace tovmu {
namespace {

using namespace std::string_literals;
using testing::ConfigurationText;
using testing::FixtureDatabase;
using testing::HeadlessMachine;
using testing::ScratchDirectory;

const std::string kRuler =
    "         1         2         3         4         5         6         7         8";
const std::string kDashes(79, '-');

std::string Blanks(int count) {
  return std::string(static_cast<std::size_t>(count), ' ');
}

class AddDatabaseWizardTest : public ::testing::Test {
 public:
  void SetUp() override {
    FixtureDatabase existing;
    existing.name = "PARTS";
    existing_ = {existing};
    dir_.write("t.cfg", ConfigurationText(existing_));
    // The name most tests give finds its data file; a missing one brings a question of its own.
    dir_.write("PROD.TXT", "");
    session_.config_path = "t.cfg";
    ASSERT_TRUE(read_configuration("t.cfg", catalogue_).ok());
    session_.console.set_quit_trap(true);
    session_.console.colour(11, 1);
  }

  // Name, the introduction's key and the field count.
  AddDatabaseWizardTest& Start(const std::string& name, const std::string& count) {
    program_.answer(name).press(keys::kEnter).answer(count);
    return *this;
  }
  AddDatabaseWizardTest& Answers(const std::vector<std::string>& answers) {
    for (const std::string& answer : answers) {
      program_.answer(answer);
    }
    return *this;
  }
  AddDatabaseWizardTest& Key(char key) {
    program_.press(Key::Char(static_cast<std::uint8_t>(key)));
    return *this;
  }

  // Runs the wizard until it finishes or its script runs out.
  bool RunToEnd() {
    try {
      add_database(session_, catalogue_);
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }

  std::string Rows(int first, int last) const {
    std::string dump = program_.dump();
    std::string out;
    int row = 1;
    for (std::size_t start = 0; start < dump.size(); ++row) {
      std::size_t end = dump.find('\n', start);
      if (row >= first && row <= last) {
        out += dump.substr(start, end - start + 1);
      }
      start = end + 1;
    }
    return out;
  }

  // The configuration file as the wizard must leave it: the existing entries and `added`.
  std::string ConfigurationWith(const FixtureDatabase& added) const {
    std::vector<FixtureDatabase> expected = existing_;
    expected.push_back(added);
    return ConfigurationText(expected);
  }

  // The script's steps chain, so they are public.
 protected:
  ScratchDirectory dir_;
  HeadlessMachine program_;
  Session session_{program_.machine()};
  Catalogue catalogue_;
  std::vector<FixtureDatabase> existing_;
};

TEST_F(AddDatabaseWizardTest, ThroughEveryRefusalToTheSavedEntryAndItsFiles) {
  dir_.write("PROD.TXT", "Acme    Anvil\r\nacme    Rocket\r\nZeta    Zip\r\n");
  dir_.write("PRODUCTS.TXT", "");
  // First pass: a name without ".TXT" and one with a line end, field counts out of range, widths
  // that break the 79-character rule or are below 1, then "n" at the layout question.
  program_.answer("products").answer("a\n.txt");
  Key(' ');
  Start("products.txt", "0").Answers({"6", "x", "", "3"});
  Answers({"40", "30", "20"}).Key(' ').Answers({""}).Key(' ').Answers({"-5"}).Key(' ');
  Answers({"0"}).Key(' ').Answers({"9"}).Key('n');
  // Second pass: 50 and 29 fill the line, so the third width is not asked; index numbers out
  // of range, index names the configuration file could not give back; then "Y" to reenter.
  Start("prod.txt", "3").Answers({"50", "29"}).Key('\r');
  Answers({"First description", "First heading"});
  Answers({"3"}).Key(' ').Answers({"0"}).Key(' ').Answers({""}).Key(' ').Answers({"1"});
  Answers({""}).Key(' ').Answers({" Maker"}).Key(' ').Answers({"Ma,ker"}).Key(' ');
  Answers({"Maker", "9"}).Key(' ').Answers({"1", "Same field"}).Key('Y');
  // Third pass, accepted with ENTER at both questions.
  Start("prod.txt", "2").Answers({"8", "6"}).Key('\r');
  Answers({"Tools and toys", " Maker   Item"});
  Answers({"1", "Manufacturer", "2", "Item name"}).Key('\r');
  program_.press(keys::kEnter);  // "Press any key" after the build

  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(program_.display().keys_left(), 0u);
  EXPECT_EQ(program_.beeps(), 8)
      << "a data file name, four numbers out of range and three index names refused";
  EXPECT_EQ(program_.text(12, 31, 19), "Indexing Completed!");

  FixtureDatabase added;
  added.name = "PROD";
  added.widths = {8, 6};
  added.index_field_1 = 1;
  added.index_name_1 = "Manufacturer";
  added.index_field_2 = 2;
  added.index_name_2 = "Item name";
  added.description = "Tools and toys";
  added.heading = " Maker   Item";
  EXPECT_EQ(dir_.read("t.cfg"), ConfigurationWith(added));
  EXPECT_EQ(catalogue_.database_count, 2);
  EXPECT_EQ(catalogue_.entry(2).database_name, "PROD") << "the new entry is the one built";

  EXPECT_EQ(dir_.read("PROD.idx"),
            "ACME    \x01\x00"s
            "ZETA    \x03\x00"s);
  EXPECT_EQ(dir_.read("PROD.inx"), "ANVIL ROCKETZIP   ");
  EXPECT_EQ(dir_.read("PROD.dat").size(), 3u * 80);
}

TEST_F(AddDatabaseWizardTest, LayoutQuestionScreen) {
  Start("prod.txt", "3").Answers({"20", "50", "9"});
  ASSERT_FALSE(RunToEnd());
  EXPECT_EQ(Rows(4, 25),
            "                          Configuring Database # 2\n" + kRuler + "\n" + kDashes +
                "\n"
                "\n"
                "\n"
                "\n"
                "    Enter the Number of Characters in field # 3  : 9\n"
                "\n"
                "Remember to place a SPACE at the end of each field or at the beginning\n"
                "of the second and consecutive fields in your data input (text) file\n"
                "to seperate the items when displayed.\n"
                "\n"
                "\n"
                "Are you satisfied with this file's field layout (Y/N) :\n"
                "\n"
                "\n"
                "\n"
                "\n"
                "\n"
                "                        79 characters used. 0 available.\n"
                "                           Configuring `PROD.TXT'\n"
                "\n");
  EXPECT_EQ(program_.attribute(4, 27), MakeAttribute(14, 5));
  EXPECT_EQ(program_.attribute(24, 28), MakeAttribute(14, 5));
  EXPECT_EQ(program_.attribute(23, 24), MakeAttribute(14, 4));
  // The layout bar: one block per field, light magenta on green, cyan, red.
  for (int column : {1, 20}) {
    EXPECT_EQ(program_.attribute(7, column), MakeAttribute(13, 2)) << column;
  }
  for (int column : {21, 70}) {
    EXPECT_EQ(program_.attribute(7, column), MakeAttribute(13, 3)) << column;
  }
  for (int column : {71, 79}) {
    EXPECT_EQ(program_.attribute(7, column), MakeAttribute(13, 4)) << column;
  }
  EXPECT_EQ(program_.attribute(7, 80), MakeAttribute(11, 1));
  EXPECT_TRUE(program_.screen().cursor().visible);
}

TEST_F(AddDatabaseWizardTest, ReenterQuestionScreen) {
  Start("prod.txt", "2").Answers({"8", "6"}).Key('y');
  Answers({"Tools and toys", " Maker   Item", "1", "Manufacturer", "2", "Item name"});
  ASSERT_FALSE(RunToEnd());
  EXPECT_EQ(Rows(7, 23),
            "\n"
            "\n"
            " Maker   Item\n"
            "\n"
            "Enter the first field # to Index. : 1\n"
            "Name this field i.e.'Manufacturer': Manufacturer\n"
            "\n"
            "Enter the second field # to Index. : 2\n"
            "Name field ie: 'Item Name / Description': Item name\n"
            "Do you need to reenter the data for this database (Y/N):\n"
            "\n"
            "\n"
            "\n"
            "\n"
            "\n"
            "\n"
            "                        14 characters used. 65 available.\n");
}

TEST_F(AddDatabaseWizardTest, RefusalsShowTheirMessageBelowTheQuestion) {
  struct Case {
    const char* what;
    std::vector<std::string> answers;  // after the name, the introduction and the count 2
    int row;
    std::string text;
    std::uint8_t attribute;
  };
  const Case kCases[] = {
      {"combined width over 79",
       {"70", "10"},
       12,
       "Your combined field lengths cannot exceed 79 characters",
       MakeAttribute(14, 4)},
      {"width below 1",
       {"0"},
       12,
       "Each field must be at least 1 character wide",
       MakeAttribute(14, 4)},
      {"index field out of range",
       {"5", "5", "", "Desc", "Head", "3"},
       12,
       "Invalid Input!",
       MakeAttribute(11, 1)},
      {"index name with a comma",
       {"5", "5", "", "Desc", "Head", "1", "a,b"},
       13,
       "The name must not be empty, begin with a blank or contain a comma",
       MakeAttribute(11, 1)},
      // Ctrl-J types a line end, which would split the text's line in the configuration file.
      {"description with a line end",
       {"5", "5", "", "a\nb"},
       20,
       "A line end (Ctrl-J) cannot be kept in the configuration file",
       MakeAttribute(11, 1)},
      {"heading with a line end",
       {"5", "5", "", "Desc", "a\nb"},
       10,
       "A line end (Ctrl-J) cannot be kept in the configuration file",
       MakeAttribute(11, 1)},
      {"index name with a line end",
       {"5", "5", "", "Desc", "Head", "1", "a\nb"},
       13,
       "A line end (Ctrl-J) cannot be kept in the configuration file",
       MakeAttribute(11, 1)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    HeadlessMachine program;
    Session session(program.machine());
    session.config_path = "t.cfg";
    Catalogue catalogue = catalogue_;
    program.answer("prod.txt").press(keys::kEnter).answer("2");
    for (const std::string& answer : c.answers) {
      if (answer.empty()) {
        program.press(keys::kEnter);  // the layout question's single key
      } else {
        program.answer(answer);
      }
    }
    EXPECT_THROW(add_database(session, catalogue), ScriptExhausted);
    EXPECT_EQ(program.text(c.row, 1, static_cast<int>(c.text.size())), c.text);
    EXPECT_EQ(program.attribute(c.row, 1), c.attribute);
    EXPECT_EQ(program.text(c.row + 1, 31, 11), "Press a key");
    EXPECT_EQ(catalogue.database_count, 1);
  }
}

// The door finds a database's index files by its name up to the first ".": a name that gives
// no such name, or another database's ignoring case, would share one set of files. Refused
// with the reason, then the name is asked again.
TEST_F(AddDatabaseWizardTest, NameWhoseIndexFilesAreNotItsOwnIsRefused) {
  struct Case {
    const char* answer;
    std::string reason;
  };
  const std::string kEmpty =
      "The name before its first \".\" names the index files; it must not be empty";
  const std::string kParts =
      "Database 1 (PARTS) already uses the index files PARTS.dat, .idx, .inx";
  const Case kCases[] = {
      {".txt", kEmpty},
      {"..\\prod.txt", kEmpty},
      {"parts.txt", kParts},
      {"Parts.v2.txt", kParts},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.answer);
    HeadlessMachine program;
    Session session(program.machine());
    session.config_path = "t.cfg";
    Catalogue catalogue = catalogue_;
    dir_.write("OTHER.TXT", "");
    program.answer(c.answer).press(keys::kEnter).answer("other.txt");
    EXPECT_THROW(add_database(session, catalogue), ScriptExhausted);
    EXPECT_EQ(program.beeps(), 1);
    EXPECT_EQ(catalogue.entry(2).database_name, "OTHER.TXT") << "asked again, then taken";
    EXPECT_EQ(program.text(24, 28, 23), "Configuring `OTHER.TXT'");
    EXPECT_EQ(catalogue.database_count, 1);
  }

  // The screen of a refusal: the reason below the question, and the pause.
  HeadlessMachine program;
  Session session(program.machine());
  session.config_path = "t.cfg";
  Catalogue catalogue = catalogue_;
  program.answer("parts.txt");
  EXPECT_THROW(add_database(session, catalogue), ScriptExhausted);
  EXPECT_EQ(program.text(8, 1, static_cast<int>(kParts.size())), kParts);
  EXPECT_EQ(program.text(9, 31, 11), "Press a key");
}

// F1 at the completion screen's "Press any key" ends the program; the new database was saved
// before "Indexing Completed!" was shown, so it stays.
TEST_F(AddDatabaseWizardTest, QuitAtTheCompletionScreenKeepsTheNewDatabase) {
  dir_.write("PROD.TXT", "abc\r\n");
  Start("prod.txt", "1").Answers({"10"}).Key('\r');
  Answers({"D", "H", "1", "N1", "1", "N2"}).Key('\r');
  program_.press(keys::kF1);
  EXPECT_THROW(add_database(session_, catalogue_), QuitKeyPressed);
  EXPECT_EQ(program_.text(12, 31, 19), "Indexing Completed!");
  EXPECT_EQ(program_.text(13, 33, 13), "Press any key");
  FixtureDatabase added;
  added.name = "PROD";
  added.widths = {10};
  added.index_name_1 = "N1";
  added.index_field_2 = 1;
  added.index_name_2 = "N2";
  added.description = "D";
  added.heading = "H";
  EXPECT_EQ(dir_.read("t.cfg"), ConfigurationWith(added));
  EXPECT_EQ(dir_.read("PROD.idx"), "ABC       \x01\x00"s);
}

// A configuration file that cannot be rewritten: the program ends through the error handler,
// and "Indexing Completed!" was never shown.
TEST_F(AddDatabaseWizardTest, FailedRewriteIsNotPrecededByTheCompletionScreen) {
  dir_.write("PROD.TXT", "abc\r\n");
  std::filesystem::remove(dir_.path() / "t.cfg");
  std::filesystem::create_directory(dir_.path() / "t.cfg");  // cannot be replaced by a file
  Start("prod.txt", "1").Answers({"10"}).Key('\r');
  Answers({"D", "H", "1", "N1", "1", "N2"}).Key('\r');
  program_.press(keys::kEnter);
  EXPECT_THROW(add_database(session_, catalogue_), ProgramEnd);
  EXPECT_EQ(program_.dump().find("Indexing Completed!"), std::string::npos) << program_.dump();
  EXPECT_NE(program_.dump().find("t.cfg"), std::string::npos) << "the cause names the file";
}

// One pass's answers in order, each typed and ended with Enter; kSingleKey stands for the
// single key of the introduction, the layout question, the reenter question, a refusal's
// pause or the completion screen (Enter there too).
constexpr const char* kSingleKey = nullptr;

void Script(HeadlessMachine& program, const std::vector<const char*>& steps) {
  for (const char* step : steps) {
    if (step == kSingleKey) {
      program.press(keys::kEnter);
    } else {
      program.answer(step);
    }
  }
}

// A pass of one 10-character field, both indexes on it, from the name on; and its entry.
std::vector<const char*> OneFieldPass(const char* name) {
  return {name, kSingleKey, "1", "10", kSingleKey, "D",       "H",
          "1",  "N1",       "1", "N2", kSingleKey, kSingleKey};
}

FixtureDatabase OneFieldEntry(std::string name) {
  FixtureDatabase entry;
  entry.name = std::move(name);
  entry.widths = {10};
  entry.index_name_1 = "N1";
  entry.index_field_2 = 1;
  entry.index_name_2 = "N2";
  entry.description = "D";
  entry.heading = "H";
  return entry;
}

// Esc, Tab and the Ctrl letters reach the field's answer as their codes. Each text that goes
// into the configuration file refuses them with the code's name below the question, and the
// configuration file does not change; typed again without it, the text is taken.
TEST_F(AddDatabaseWizardTest, ControlCodesAreRefusedInEveryTextOfTheEntry) {
  struct Place {
    const char* what;
    std::size_t step;  // the answer's place in OneFieldPass
    int row;           // where the refusal is shown
  };
  const Place kPlaces[] = {
      {"data file name", 0, 8},    {"description", 5, 20},        {"heading", 6, 10},
      {"first index name", 8, 13}, {"second index name", 10, 16},
  };
  struct Code {
    char code;
    const char* name;
  };
  const Code kCodes[] = {{'\x1b', "Esc"},    {'\t', "Tab"},       {'\x01', "Ctrl-A"},
                         {'\x1a', "Ctrl-Z"}, {'\x1c', "Ctrl-\\"}, {'\x7f', "DEL"}};
  const std::string config = dir_.read("t.cfg");
  const std::string saved = ConfigurationWith(OneFieldEntry("PROD"));
  for (const Place& place : kPlaces) {
    for (const Code& code : kCodes) {
      SCOPED_TRACE(std::string(place.what) + " with " + code.name);
      std::vector<const char*> steps = OneFieldPass("prod.txt");
      std::string refused = place.step == 0 ? std::string("pr") + code.code + "od.txt"
                                            : std::string("Spare") + code.code + "parts";
      steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(place.step),
                   {refused.c_str(), kSingleKey});
      const std::string reason = std::string("A control code (") + code.name +
                                 ") cannot be kept in the configuration file";

      // Up to the refusal: its reason below the question, and nothing written.
      {
        HeadlessMachine program;
        Session session(program.machine());
        session.config_path = "t.cfg";
        Catalogue catalogue = catalogue_;
        Script(program,
               {steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(place.step) + 1});
        EXPECT_THROW(add_database(session, catalogue), ScriptExhausted);
        EXPECT_EQ(program.text(place.row, 1, static_cast<int>(reason.size())), reason)
            << program.dump();
        EXPECT_EQ(program.text(place.row + 1, 31, 11), "Press a key");
        EXPECT_EQ(program.beeps(), 1);
        EXPECT_EQ(dir_.read("t.cfg"), config);
      }
      // To the end: the text typed again is the one saved.
      HeadlessMachine program;
      Session session(program.machine());
      session.config_path = "t.cfg";
      Catalogue catalogue = catalogue_;
      Script(program, steps);
      add_database(session, catalogue);
      EXPECT_EQ(program.display().keys_left(), 0u);
      EXPECT_EQ(program.beeps(), 1);
      EXPECT_EQ(dir_.read("t.cfg"), saved);
      dir_.write("t.cfg", config);
    }
  }
}

// A data file that is not there yet: the name question says so and offers to make it empty.
// The wizard goes on; the accepted entry brings the empty data file, its empty set and the
// configuration that names it, so menu choice 4 can fill it.
TEST_F(AddDatabaseWizardTest, MissingDataFileIsMadeEmptyWithTheEntry) {
  {
    HeadlessMachine program;
    Session session(program.machine());
    session.config_path = "t.cfg";
    Catalogue catalogue = catalogue_;
    program.answer("new.txt");
    EXPECT_THROW(add_database(session, catalogue), ScriptExhausted);
    EXPECT_EQ(program.row(8), "The data file NEW.TXT does not exist." + Blanks(43));
    EXPECT_EQ(program.text(9, 1, 33), "Create it empty ( ENTER ) = yes? ");
    EXPECT_EQ(program.attribute(9, 34), MakeAttribute(15, 4)) << "the answer's field";
    EXPECT_FALSE(dir_.exists("NEW.TXT")) << "made only with the accepted entry";
  }

  std::vector<const char*> steps = OneFieldPass("new.txt");
  steps.insert(steps.begin() + 1, "");  // Enter: make it
  Script(program_, steps);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(program_.display().keys_left(), 0u);
  EXPECT_EQ(program_.text(12, 31, 19), "Indexing Completed!");
  EXPECT_EQ(catalogue_.database_count, 2);
  EXPECT_EQ(dir_.read("t.cfg"), ConfigurationWith(OneFieldEntry("NEW")));
  for (const char* file : {"NEW.TXT", "NEW.dat", "NEW.idx", "NEW.inx"}) {
    ASSERT_TRUE(dir_.exists(file)) << file;
    EXPECT_EQ(dir_.read(file), "") << file;
  }
  EXPECT_EQ(testing::NamesIn(dir_.path()),
            (std::set<std::string>{".new.tovmu-lock", "NEW.TXT", "NEW.dat", "NEW.idx", "NEW.inx",
                                   "PROD.TXT", "t.cfg"}));
}

// The empty data file is put in place without replacing anything. A file that another program
// has put there since the question is kept and built; a failure to make it is the build's
// refusal: nothing is left behind and the configuration stays as it was.
TEST_F(AddDatabaseWizardTest, MadeDataFileNeverReplacesAFileOrLeavesOneBehind) {
  std::vector<const char*> steps = OneFieldPass("new.txt");
  steps.insert(steps.begin() + 1, "");
  const std::string config = dir_.read("t.cfg");
  {
    // The file appears just before the empty one would be renamed into its place.
    RenameStep previous = SetRenameStep([this](const std::string&, const std::string&) {
      if (!dir_.exists("NEW.TXT")) {
        dir_.write("NEW.TXT", "abc\r\n");
      }
      return 0;
    });
    Script(program_, steps);
    bool ended = RunToEnd();
    SetRenameStep(previous);
    ASSERT_TRUE(ended);
    EXPECT_EQ(dir_.read("NEW.TXT"), "abc\r\n");
    EXPECT_EQ(dir_.read("NEW.idx"), "ABC       \x01\x00"s);
    EXPECT_EQ(catalogue_.database_count, 2);
  }

  ScratchDirectory dir;
  dir.write("t.cfg", config);
  HeadlessMachine program;
  Session session(program.machine());
  session.config_path = "t.cfg";
  Catalogue catalogue;
  ASSERT_TRUE(read_configuration("t.cfg", catalogue).ok());
  Script(program, steps);
  {
    testing::ScopedRenameStep failing({{1, testing::RenameAction::kFail}});
    add_database(session, catalogue);
  }
  EXPECT_EQ(program.display().keys_left(), 0u);
  EXPECT_NE(program.dump().find("cannot create NEW.TXT"), std::string::npos) << program.dump();
  EXPECT_NE(program.dump().find("the configuration file were left as they were"),
            std::string::npos);
  EXPECT_EQ(catalogue.database_count, 1);
  EXPECT_EQ(dir.read("t.cfg"), config);
  EXPECT_EQ(testing::NamesIn(dir.path()), std::set<std::string>{"t.cfg"});
}

// The offer reads as every "( ENTER ) = yes" question: "n" or "N" alone is no, and the name is
// asked again; anything else, Esc included, goes on to the introduction.
TEST_F(AddDatabaseWizardTest, OfferToMakeTheDataFileTakesEveryAnswerButNAsYes) {
  struct Case {
    const char* answer;
    bool made;
  };
  const Case kCases[] = {{"", true}, {"y", true}, {"\x1b", true}, {"n", false}, {"N", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.answer)));
    HeadlessMachine program;
    Session session(program.machine());
    session.config_path = "t.cfg";
    Catalogue catalogue = catalogue_;
    program.answer("new.txt").answer(c.answer);
    EXPECT_THROW(add_database(session, catalogue), ScriptExhausted);
    if (c.made) {
      EXPECT_EQ(program.text(6, 1, 50), "Now we will define the field layout for this file.");
      EXPECT_EQ(program.text(24, 28, 21), "Configuring `NEW.TXT'");
    } else {
      EXPECT_EQ(program.row(7),
                "Enter Name of the Data Input File (MUST end with '.TXT'): " + Blanks(22));
      EXPECT_EQ(program.row(8), Blanks(80)) << "the offer is gone";
    }
    EXPECT_FALSE(dir_.exists("NEW.TXT"));
  }
}

// "n" to the offer, another name, and the entry is that name's: the file first named is never
// made.
TEST_F(AddDatabaseWizardTest, NoToTheOfferGoesBackToTheNameQuestion) {
  dir_.write("PROD.TXT", "abc\r\n");
  std::vector<const char*> steps = OneFieldPass("prod.txt");
  steps.insert(steps.begin(), {"new.txt", "n"});
  Script(program_, steps);
  ASSERT_TRUE(RunToEnd());
  EXPECT_EQ(program_.display().keys_left(), 0u);
  EXPECT_EQ(dir_.read("t.cfg"), ConfigurationWith(OneFieldEntry("PROD")));
  EXPECT_EQ(dir_.read("PROD.idx"), "ABC       \x01\x00"s);
  EXPECT_FALSE(dir_.exists("NEW.TXT"));
}

// A data file in a directory that is not there could not be made: refused at the name, before
// the other questions, and asked again.
TEST_F(AddDatabaseWizardTest, DataFileWithoutItsDirectoryIsRefusedAtTheName) {
  program_.answer("nodir\\a.txt").press(keys::kEnter).answer("prod.txt");
  ASSERT_FALSE(RunToEnd());
  EXPECT_EQ(program_.beeps(), 1);
  EXPECT_EQ(catalogue_.entry(2).database_name, "PROD.TXT") << "asked again, then taken";
  EXPECT_FALSE(dir_.exists("nodir"));

  HeadlessMachine program;
  Session session(program.machine());
  session.config_path = "t.cfg";
  Catalogue catalogue = catalogue_;
  program.answer("nodir\\a.txt");
  EXPECT_THROW(add_database(session, catalogue), ScriptExhausted);
  EXPECT_EQ(program.text(8, 1, 53), "The data file NODIR\\A.TXT has no directory to go into");
}

// The running total on row 23 is printed over the one before: when it gets shorter (a count
// loses a digit), nothing of the longer one stays after it.
TEST_F(AddDatabaseWizardTest, WidthLineIsWholeAsTheCountsChange) {
  struct Case {
    const char* first;
    const char* second;
    std::string line;
  };
  const Case kCases[] = {
      {"20", "50", " 70 characters used. 9 available."},
      {"10", "69", " 79 characters used. 0 available."},
      {"5", "5", " 10 characters used. 69 available."},
      {"9", "61", " 70 characters used. 9 available."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    HeadlessMachine program;
    Session session(program.machine());
    session.config_path = "t.cfg";
    Catalogue catalogue = catalogue_;
    program.answer("prod.txt").press(keys::kEnter).answer("2").answer(c.first).answer(c.second);
    EXPECT_THROW(add_database(session, catalogue), ScriptExhausted);
    const int after = 24 + static_cast<int>(c.line.size());
    EXPECT_EQ(program.text(23, 24, 57), c.line + Blanks(57 - static_cast<int>(c.line.size())));
    EXPECT_EQ(program.attribute(23, after - 1), MakeAttribute(14, 4));
    EXPECT_EQ(program.attribute(23, after), MakeAttribute(11, 1));
  }
}

TEST_F(AddDatabaseWizardTest, QuitLeavesTheConfigurationAsItWas) {
  const std::string config = dir_.read("t.cfg");
  Start("prod.txt", "1").Answers({"10"});
  program_.press(keys::kF1);
  EXPECT_THROW(add_database(session_, catalogue_), QuitKeyPressed);
  EXPECT_EQ(catalogue_.database_count, 1);
  EXPECT_EQ(dir_.read("t.cfg"), config);
}

}  // namespace
}  // namespace tovmu
