/*
 * Tests how a catalogue goes from a configuration file into memory and back. Files are built as
 * text, read with read_configuration, checked field by field, written again and compared byte for
 * byte, so a slip in either direction shows. Tables of small damages check that both the reader
 * and the writer refuse bad values and leave their target as it was. Later tests let two
 * catalogues share one file, to see when a change by the other is noticed, and check whose
 * ownership bounds a run as root. The bare file names resolve inside the ScratchDirectory, so it
 * has to exist before the first read or write of such a name.
 */
#include "catalogue/configuration_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/configuration_owner.h"
#include "files/text_input_file.h"
#include "harness/configuration_fixture.h"
#include "harness/forked_child.h"
#include "harness/headless_machine.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::ConfigurationText;
using testing::CrLfLines;
using testing::FixtureDatabase;
using testing::ScratchDirectory;

// Reads the bytes as tovrel.cfg, writes the catalogue to out.cfg and gives what was written.
std::string Rewritten(ScratchDirectory& dir, const std::string& bytes, Catalogue& catalogue) {
  // The catalogue is the caller's, so a test can look at its fields after the round trip. The
  // checks here are EXPECT and not ASSERT because ASSERT returns without a value, which a function
  // giving a string cannot do.
  dir.write("tovrel.cfg", bytes);
  FileStatus read = read_configuration("tovrel.cfg", catalogue);
  EXPECT_TRUE(read.ok()) << read.cause;
  FileStatus written = write_configuration("out.cfg", catalogue);
  EXPECT_TRUE(written.ok()) << written.cause;
  return dir.read("out.cfg");
}

// Three layouts at the edges of the format: widths 20 + 50 + 9 = 79, the largest sum allowed; a
// single field indexed twice; and five fields, again 79 in all, with the last one as first index.
// The trailing blanks of "Title  ", the inner quotes and the empty heading are there because
// careless trimming or quoting would lose them.
std::vector<FixtureDatabase> ThreeDatabases() {
  FixtureDatabase hardware{"HARDWARE", {20, 50, 9}, 1, "Manufacturer", 2, "Item"};
  FixtureDatabase software{"DATA\\SOFTWARE", {25}, 1, "Title  ", 1, "Title"};
  software.description = "Software, shareware and games";
  FixtureDatabase modems{"MODEMS", {15, 15, 15, 15, 19}, 5, "Price \"US$\"", 3, "Speed"};
  modems.heading = "";
  return {hardware, software, modems};
}

// Compares whole files first, then single fields: equal bytes alone would not show that a value
// landed in the right field.
TEST(ConfigurationFileTest, FileThisProgramWroteComesBackByteForByte) {
  ScratchDirectory dir;
  std::string original = ConfigurationText(ThreeDatabases());
  Catalogue catalogue;
  EXPECT_EQ(Rewritten(dir, original, catalogue), original);

  // Stops the test here on a wrong count, before entries 1 to 3 are looked at.
  ASSERT_EQ(catalogue.database_count, 3);
  const CatalogueEntry& hardware = catalogue.entry(1);
  EXPECT_EQ(hardware.database_name, "HARDWARE");
  EXPECT_EQ(hardware.field_count, 3);
  // The array has a place for each of the kMaxFields fields; places past the field count stay 0.
  EXPECT_EQ(hardware.field_width, (std::array<int, kMaxFields>{20, 50, 9, 0, 0}));
  EXPECT_EQ(hardware.index_name_1, "Manufacturer");
  const CatalogueEntry& software = catalogue.entry(2);
  EXPECT_EQ(software.database_name, "DATA\\SOFTWARE");
  // Blanks at the end of an index name are kept, while those in front are dropped, as the
  // hand-written file below shows.
  EXPECT_EQ(software.index_name_1, "Title  ");
  EXPECT_EQ(software.description, "Software, shareware and games");
  const CatalogueEntry& modems = catalogue.entry(3);
  EXPECT_EQ(modems.index_field_1, 5);
  EXPECT_EQ(modems.index_name_1, "Price \"US$\"");
  EXPECT_EQ(modems.heading, "");
  EXPECT_EQ(catalogue.settings.option_letter, "Y");
  EXPECT_EQ(catalogue.settings.path_line, "C:\\TOVREL\\");
  EXPECT_EQ(catalogue.settings.text_line_7, "Goodbye");

  // The layout block as the door expects it, a single field's widths line included.
  EXPECT_NE(original.find("\r\n 3 \r\n 20 , 50 , 9  \r\n 1 \r\n 25  \r\n 5 \r\n"),
            std::string::npos);
}

// With a count of 0 the blocks for databases vanish altogether: two text lines, the count, two
// text lines, option, path, two items and three text lines make twelve.
TEST(ConfigurationFileTest, NoDatabasesIsTwelveLines) {
  ScratchDirectory dir;
  const std::string file = CrLfLines({"Top", "Second", " 0 ", "Third", "Fourth", "Q", "C:\\DOOR\\",
                                      "One", "Two", "Five", "Six", "Seven"});
  Catalogue catalogue;
  EXPECT_EQ(Rewritten(dir, file, catalogue), file);
  EXPECT_EQ(catalogue.database_count, 0);
  // The ninth line arriving as the second item shows that the reader skipped no line for the
  // absent databases.
  EXPECT_EQ(catalogue.settings.item_2, "Two");
}

// Ten is the highest count the reader takes; 11 is refused by the writer and 12 by the reader in
// the tables below.
TEST(ConfigurationFileTest, TenDatabases) {
  ScratchDirectory dir;
  std::vector<FixtureDatabase> databases;
  for (int i = 1; i <= 10; ++i) {
    databases.push_back({"DB" + std::to_string(i), {10, 10}, 2, "Second", 1, "First"});
  }
  std::string original = ConfigurationText(databases);
  Catalogue catalogue;
  EXPECT_EQ(Rewritten(dir, original, catalogue), original);
  EXPECT_EQ(catalogue.database_count, 10);
  EXPECT_EQ(catalogue.entry(10).database_name, "DB10");
  // The count is written with a blank on each side, also when it has two digits, and the first
  // name follows directly.
  EXPECT_NE(original.find("\r\n 10 \r\nDB1\r\n"), std::string::npos);
}

TEST(ConfigurationFileTest, HandWrittenFileIsNormalisedOnRewrite) {
  ScratchDirectory dir;
  // Differs from the program's own form in bare line feeds, numbers without blanks, blanks before
  // an index name and an item, a whole word as option, a path without its backslash and a last
  // line without a line end.
  const std::string hand_written =
      "Top\nSecond\n1\nPRODUCTS\n1\n   Manufacturer\n2\nItem name\n3\n20,50,9\n"
      "Third\nFourth\nAll products\n Make   Item\nyes\nC:\\DATA\n  first item\nsecond\n"
      "Five\nSix\nSeven";
  // Blanks in front go from "   Manufacturer" and "  first item" but stay in the heading " Make
  // Item", which is taken as a whole line. "20,50,9" becomes " 20 , 50 , 9  ", "yes" becomes "Y"
  // and the path gains its backslash.
  const std::string expected = CrLfLines(
      {"Top",          "Second",       " 1 ",  "PRODUCTS",       " 1 ",        "Manufacturer",
       " 2 ",          "Item name",    " 3 ",  " 20 , 50 , 9  ", "Third",      "Fourth",
       "All products", " Make   Item", "Y",    "C:\\DATA\\",     "first item", "second",
       "Five",         "Six",          "Seven"});
  Catalogue catalogue;
  EXPECT_EQ(Rewritten(dir, hand_written, catalogue), expected);
}

// The first and third members are lines as they stand in the file, the second and fourth what the
// catalogue must hold after the read.
struct SettingsCase {
  const char* option_line;
  const char* option_letter;
  const char* path_line;
  const char* path;
};

// The option is the first byte of its line, put in upper case: "yes" gives "Y", but " y" gives a
// blank, since nothing is trimmed, and the byte 0x82 stays as it is. A path gets a backslash
// unless it ends in one, so an empty line becomes "\" and "\" is not doubled.
constexpr SettingsCase kSettingsCases[] = {
    {"yes", "Y", "C:\\DATA", "C:\\DATA\\"},
    {"", "", "", "\\"},
    {"n", "N", "C:\\DATA\\", "C:\\DATA\\"},
    {"\x82t\x82", "\x82", "/srv/door", "/srv/door\\"},
    {" y", " ", "\\", "\\"},
};

TEST(ConfigurationFileTest, OptionLetterAndPathLine) {
  ScratchDirectory dir;
  for (const SettingsCase& c : kSettingsCases) {
    dir.write("tovrel.cfg", CrLfLines({"a", "b", " 0 ", "c", "d", c.option_line, c.path_line, "i1",
                                       "i2", "e", "f", "g"}));
    Catalogue catalogue;
    FileStatus status = read_configuration("tovrel.cfg", catalogue);
    ASSERT_TRUE(status.ok()) << status.cause;
    EXPECT_EQ(catalogue.settings.option_letter, c.option_letter) << c.option_line;
    EXPECT_EQ(catalogue.settings.path_line, c.path) << c.path_line;
  }
}

// The lines of a file of two databases, as this program writes it: 30 lines.
//   1-2 text lines, 3 count, 4-8 and 9-13 identity lines, 14-17 field counts and widths,
//   18-19 text lines, 20-21 descriptions, 22-23 headings, 24 option, 25 path, 26-27 items,
//   28-30 text lines.
std::vector<std::string> TwoDatabaseLines() {
  // The refusal table addresses these lines by number; adding or moving one here shifts the line
  // numbers expected there.
  std::vector<std::string> lines = {"Top", "Second", " 2 "};
  for (const char* name : {"HARDWARE", "MODEMS"}) {
    for (const std::string& line : {std::string(name), std::string(" 1 "), std::string("Make"),
                                    std::string(" 2 "), std::string("Item")}) {
      lines.push_back(line);
    }
  }
  // The rest is grouped by kind, not by database: both pairs of field count and widths, then both
  // descriptions, then both headings. The widths add up to 79 and 65, which leaves the refusal
  // cases to go past the limit themselves.
  for (const char* line :
       {" 3 ", " 20 , 50 , 9  ", " 3 ", " 15 , 40 , 10  ", "Third", "Fourth", "Hardware", "Modems",
        " Make", " Make", "Y", "C:\\TOVREL\\", "Item one", "Item two", "Five", "Six", "Seven"}) {
    lines.push_back(line);
  }
  return lines;
}

// One damage to the thirty lines of TwoDatabaseLines and the exact complaint it must bring.
struct RefusalCase {
  int line;               // the line replaced, from 1
  // A view with its own length, because one case holds a NUL byte: taken as a plain C string,
  // "MOD\0EMS" would end after three of its seven bytes.
  std::string_view text;  // its new text
  std::size_t keep = 0;   // when not 0: the file is cut to this many lines
  int error;
  const char* fault;  // what follows "tovrel.cfg, line n: "
  int fault_line;
};

// Two kinds of refusal: a value that is there but cannot be held, and a file that ends while a
// value is still due.
constexpr int kBad = error_number::kBadFileContent;
constexpr int kEnd = error_number::kInputPastEnd;

const RefusalCase kRefusals[] = {
    {3, " 12 ", 0, kBad, "database count 12 is outside 0 to 10", 3},
    {3, "-1", 0, kBad, "database count -1 is outside 0 to 10", 3},
    {3, "99999", 0, kBad, "database count 99999 is outside 0 to 10", 3},
    {3, "two", 0, kBad, "database count \"two\" is not a whole number", 3},
    {14, " 6 ", 0, kBad, "field count 6 of database 1 is outside 1 to 5", 14},
    {16, " 0 ", 0, kBad, "field count 0 of database 2 is outside 1 to 5", 16},
    {15, " 20 , 0 , 9  ", 0, kBad, "width 0 of field 2 of database 1 is outside 1 to 79", 15},
    {15, " 20 , -5 , 9  ", 0, kBad, "width -5 of field 2 of database 1 is outside 1 to 79", 15},
    {17, " 40 , 30 , 10  ", 0, kBad, "the widths of database 2 add up to 80, more than 79", 17},
    {15, " 20 , 50 , 9 , 1  ", 0, kBad, "database 1 has more widths than its field count 3", 15},
    {15, "20,5x,9", 0, kBad, "width \"5x\" of field 2 of database 1 is not a whole number", 15},
    {5, " 4 ", 0, kBad, "first index field 4 of database 1 is outside 1 to 3, its field count", 5},
    {12, " 0 ", 0, kBad, "second index field 0 of database 2 is outside 1 to 3, its field count",
     12},
    {6, ",Make", 0, kBad, "the first index name of database 1 is empty", 6},
    // An empty item line makes the reader take the next line's value and fall out of step.
    {6, "", 0, kBad, "second index field \"Item\" of database 1 is not a whole number", 8},
    {6, "Make, model", 0, kBad, "second index field \"model\" of database 1 is not a whole number",
     6},
    {26, "", 0, kEnd, "the file ends before the seventh text line", 31},
    {1, "", 2, kEnd, "the file ends before the database count", 3},
    {1, "Top", 25, kEnd, "the file ends before the first item line", 26},
    {1, "Top", 16, kEnd, "the file ends before the width of field 1 of database 2", 17},
    // A NUL byte would cut the data file's path, and every message that names it, short.
    {9, std::string_view("MOD\0EMS", 7), 0, kBad, "the name of database 2 holds a NUL byte", 9},
};

// Each case starts from fresh lines and a fresh catalogue, so no damage carries over to the next.
// The cause is compared in full, which fixes the wording as well as the line number.
TEST(ConfigurationFileTest, RefusesWhatTheCatalogueCannotHoldNamingTheLine) {
  ScratchDirectory dir;
  for (const RefusalCase& c : kRefusals) {
    std::vector<std::string> lines = TwoDatabaseLines();
    lines[static_cast<std::size_t>(c.line - 1)] = std::string(c.text);
    if (c.keep != 0) {
      lines.resize(c.keep);
    }
    dir.write("tovrel.cfg", CrLfLines(lines));
    Catalogue catalogue;
    catalogue.database_count = 7;  // stands for whatever was there: a refusal changes nothing
    FileStatus status = read_configuration("tovrel.cfg", catalogue);
    EXPECT_EQ(status.error, c.error) << c.fault;
    EXPECT_EQ(status.cause,
              "tovrel.cfg, line " + std::to_string(c.fault_line) + ": " + std::string(c.fault));
    EXPECT_EQ(catalogue.database_count, 7) << c.fault;
  }
}

TEST(ConfigurationFileTest, MissingFileIsReportedAsMissing) {
  ScratchDirectory dir;
  Catalogue catalogue;
  FileStatus status = read_configuration("absent.cfg", catalogue);
  EXPECT_EQ(status.error, error_number::kFileNotFound);
  EXPECT_NE(status.cause.find("absent.cfg"), std::string::npos) << status.cause;
}

// A change to a catalogue that was read without fault, making it one that the writer must refuse.
struct UnwritableCase {
  const char* what;
  std::function<void(Catalogue&)> change;
};

// Each value would come back altered or unreadable: a comma splits "a,b" into two values, leading
// blanks are dropped so "   " would read as empty, and "a\r\nb" would take two lines. Index field
// 4 is one past the three fields of database 1.
const UnwritableCase kUnwritable[] = {
    {"empty index name", [](Catalogue& c) { c.entry(1).index_name_2 = ""; }},
    {"comma in an index name", [](Catalogue& c) { c.entry(2).index_name_1 = "Make, model"; }},
    {"comma in an item line", [](Catalogue& c) { c.settings.item_1 = "a,b"; }},
    {"index name of blanks only", [](Catalogue& c) { c.entry(1).index_name_1 = "   "; }},
    {"item line with a leading blank", [](Catalogue& c) { c.settings.item_2 = " two"; }},
    {"line end in a heading", [](Catalogue& c) { c.entry(1).heading = "a\r\nb"; }},
    {"count above 10", [](Catalogue& c) { c.database_count = 11; }},
    {"width below 1", [](Catalogue& c) { c.entry(2).field_width[0] = 0; }},
    {"index field past the field count", [](Catalogue& c) { c.entry(1).index_field_1 = 4; }},
};

// What would come back different, or not at all, is refused before the old file is touched.
TEST(ConfigurationFileTest, WriterRefusesWhatWouldNotReadBack) {
  ScratchDirectory dir;
  const std::string original = CrLfLines(TwoDatabaseLines());
  dir.write("tovrel.cfg", original);
  Catalogue read;
  ASSERT_TRUE(read_configuration("tovrel.cfg", read).ok());
  for (const UnwritableCase& c : kUnwritable) {
    // A fresh copy for each case, so that the refusal comes from this one change and not from an
    // earlier one.
    Catalogue catalogue = read;
    c.change(catalogue);
    FileStatus status = write_configuration("tovrel.cfg", catalogue);
    EXPECT_EQ(status.error, error_number::kBadFileContent) << c.what;
    EXPECT_NE(status.cause.find("tovrel.cfg"), std::string::npos) << status.cause;
    // The write is aimed at the file that was read, so a writer that checked only while writing
    // would show here as a damaged file.
    EXPECT_EQ(dir.read("tovrel.cfg"), original) << c.what;
  }
}

// Another session's rewrite, an editor's change in place, or a removal: each shows as a change;
// the catalogue's own write does not.
TEST(ConfigurationFileTest, ChangedOnDiskSinceReadOrWritten) {
  ScratchDirectory dir;
  const std::string original = CrLfLines(TwoDatabaseLines());
  dir.write("tovrel.cfg", original);
  Catalogue catalogue;
  ASSERT_TRUE(read_configuration("tovrel.cfg", catalogue).ok());
  EXPECT_FALSE(configuration_changed_on_disk("tovrel.cfg", catalogue));
  ASSERT_TRUE(write_configuration("tovrel.cfg", catalogue).ok());
  // Writing must renew what the catalogue remembers of the file, or a session would take its own
  // write for another's.
  EXPECT_FALSE(configuration_changed_on_disk("tovrel.cfg", catalogue)) << "its own write";

  struct Case {
    const char* what;
    // A plain function pointer is enough as the lambdas capture nothing. A failed ASSERT inside
    // one leaves only that lambda; the loop goes on to its own check.
    void (*change)(const ScratchDirectory&, const std::string&);
  };
  const Case kCases[] = {
      {"replaced by another session's rename",
       [](const ScratchDirectory& d, const std::string& bytes) {
         // A second catalogue plays the other session. It writes the same bytes back, so comparing
         // contents would find no change; the replacement itself has to be noticed.
         Catalogue other;
         ASSERT_TRUE(read_configuration("tovrel.cfg", other).ok());
         ASSERT_TRUE(write_configuration("tovrel.cfg", other).ok());
         EXPECT_EQ(d.read("tovrel.cfg"), bytes);
       }},
      {"same bytes, a new time",
       [](const ScratchDirectory&, const std::string&) {
         // The first entry, the access time, is left alone and the second sets the modification
         // time; size and bytes stay the same.
         timespec times[2] = {{0, UTIME_OMIT}, {1234567890, 123456789}};
         ASSERT_EQ(::utimensat(AT_FDCWD, "tovrel.cfg", times, 0), 0);
       }},
      // Grown by a line: a change in place of the same size within one tick of the file
      // system's clock keeps size and time, which this check cannot see.
      {"changed in place",
       [](const ScratchDirectory& d, const std::string&) {
         std::ofstream(d.path() / "tovrel.cfg", std::ios::binary | std::ios::app) << "more\r\n";
       }},
      {"removed", [](const ScratchDirectory& d,
                     const std::string&) { std::filesystem::remove(d.path() / "tovrel.cfg"); }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // The case before left the file altered or removed, so it is put back and read again. The
    // check before the change then proves that only the change makes the answer true.
    dir.write("tovrel.cfg", original);
    ASSERT_TRUE(read_configuration("tovrel.cfg", catalogue).ok());
    ASSERT_FALSE(configuration_changed_on_disk("tovrel.cfg", catalogue));
    c.change(dir, original);
    EXPECT_TRUE(configuration_changed_on_disk("tovrel.cfg", catalogue));
  }
}

// Session B read the file, session A then deleted a database; B's next operation takes A's
// catalogue before it lists or writes anything, so B's rewrite cannot bring the database back.
TEST(ConfigurationFileTest, RefreshTakesAnotherSessionsChange) {
  ScratchDirectory dir;
  dir.write("tovrel.cfg", CrLfLines(TwoDatabaseLines()));
  Catalogue session_a;
  Catalogue session_b;
  ASSERT_TRUE(read_configuration("tovrel.cfg", session_a).ok());
  ASSERT_TRUE(read_configuration("tovrel.cfg", session_b).ok());
  // Starts as true so that the false expected below must have been set by the call.
  bool reread = true;
  ASSERT_TRUE(refresh_configuration("tovrel.cfg", session_b, &reread).ok());
  EXPECT_FALSE(reread) << "nothing changed";

  // Deletes the first database: the second entry moves down into its place and the count drops to
  // 1.
  session_a.entry(1) = session_a.entry(2);
  session_a.database_count = 1;
  ASSERT_TRUE(write_configuration("tovrel.cfg", session_a).ok());
  ASSERT_TRUE(refresh_configuration("tovrel.cfg", session_b, &reread).ok());
  EXPECT_TRUE(reread);
  EXPECT_EQ(session_b.database_count, 1);
  // The name shows that the entries were taken over and not just the count.
  EXPECT_EQ(session_b.entry(1).database_name, "MODEMS");
  ASSERT_TRUE(write_configuration("tovrel.cfg", session_b).ok());
  ASSERT_TRUE(refresh_configuration("tovrel.cfg", session_b, &reread).ok());
  EXPECT_FALSE(reread) << "its own write";

  // A file that can no longer be read keeps the catalogue as it was.
  dir.write("tovrel.cfg", "broken\r\n");
  // The file now has a single line and ends before the database count, so the read is refused and
  // session B goes on with the one database it had.
  EXPECT_FALSE(refresh_configuration("tovrel.cfg", session_b, &reread).ok());
  EXPECT_FALSE(reread);
  EXPECT_EQ(session_b.database_count, 1);
}

// The shipped examples must stay readable by the program and consistent with their layouts.
TEST(ConfigurationFileTest, ShippedExamplesFitTheirLayouts) {
  const std::string examples = std::string(TOVMU_SOURCE_DIR) + "/examples/";
  Catalogue catalogue;
  FileStatus status = read_configuration(examples + "tovrel.cfg", catalogue);
  ASSERT_TRUE(status.ok()) << status.cause;
  ASSERT_EQ(catalogue.database_count, 3);
  // Made only now because the examples are read by full path; from here on the bare name copy.cfg
  // lands in the scratch directory.
  ScratchDirectory dir;
  ASSERT_TRUE(write_configuration("copy.cfg", catalogue).ok());
  std::ifstream original(examples + "tovrel.cfg", std::ios::binary);
  EXPECT_EQ(dir.read("copy.cfg"), std::string(std::istreambuf_iterator<char>(original), {}));
  for (int i = 1; i <= catalogue.database_count; ++i) {
    const CatalogueEntry& e = catalogue.entry(i);
    // The start of the field after the last, less one, is the width of a whole line: widths 20, 50
    // and 9 put that start at 80, so 79.
    const std::size_t width = static_cast<std::size_t>(e.start_of(e.field_count + 1) - 1);
    EXPECT_EQ(e.heading.size(), width) << e.database_name;
    TextInputFile data;
    ASSERT_TRUE(data.open(examples + e.database_name + ".TXT").ok()) << e.database_name;
    std::string line;
    // Empty at first, which sorts before or equal to any key, so the first line passes.
    std::string previous_key;
    while (!data.at_end()) {
      ASSERT_TRUE(data.read_line(line).ok());
      EXPECT_EQ(line.size(), width) << e.database_name << ": " << line;
      // The order is that of the first field in upper case, so lines differing only in case may
      // stand either way round, and equal keys are allowed.
      std::string key = upper_case_key(line.substr(0, static_cast<std::size_t>(e.width_of(1))));
      EXPECT_LE(previous_key, key) << e.database_name << " is not sorted at: " << line;
      previous_key = key;
    }
    // Without a lower bound an empty data file would pass, as the loop would check nothing.
    EXPECT_GE(data.lines_passed(), 20) << e.database_name;
  }
}

// Within a run's scope each read of the configuration bounds a run as root by the owner of the
// file it read: a file of another user's swapped in under the same name bounds the next read's
// run, root's own again lifts it, and outside a scope a read bounds nothing.
TEST(ConfigurationFileTest, EachReadBoundsTheRunByTheOwnerOfTheFileRead) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "a configuration of a second user needs root";
  }
  ScratchDirectory dir;
  // The directory belongs to the other user from the start, yet the first read below expects no
  // bound: the owner of the file decides, not that of its directory.
  ASSERT_EQ(::chown(dir.path().c_str(), testing::kOtherUser, testing::kOtherGroup), 0);
  dir.write("t.cfg", ConfigurationText({}));
  Catalogue catalogue;
  {
    ConfigurationOwnerScope run;
    ASSERT_TRUE(read_configuration("t.cfg", catalogue).ok());
    EXPECT_EQ(ConfigurationOwner(), std::nullopt);

    dir.write("theirs.cfg", ConfigurationText({}));
    // Ownership changes before the rename, so the file that appears as t.cfg is the other user's
    // from its first moment there.
    ASSERT_EQ(::chown("theirs.cfg", testing::kOtherUser, testing::kOtherGroup), 0);
    std::filesystem::rename("theirs.cfg", "t.cfg");
    ASSERT_TRUE(read_configuration("t.cfg", catalogue).ok());
    EXPECT_EQ(ConfigurationOwner(), testing::kOtherUser);

    // Given back to root in place. The new read is what lifts the bound.
    ASSERT_EQ(::chown("t.cfg", 0, 0), 0);
    ASSERT_TRUE(read_configuration("t.cfg", catalogue).ok());
    EXPECT_EQ(ConfigurationOwner(), std::nullopt);
    // Sets the bound once more just before the scope closes; otherwise the check after the block
    // would pass even if the scope's end lifted nothing.
    ASSERT_EQ(::chown("t.cfg", testing::kOtherUser, testing::kOtherGroup), 0);
    ASSERT_TRUE(read_configuration("t.cfg", catalogue).ok());
  }
  EXPECT_EQ(ConfigurationOwner(), std::nullopt) << "the run's end lifts the bound";
  // The file is still the other user's here, so the missing bound comes from the missing scope and
  // not from the owner.
  ASSERT_TRUE(read_configuration("t.cfg", catalogue).ok());
  EXPECT_EQ(ConfigurationOwner(), std::nullopt) << "no run, no bound";
}

}  // namespace
}  // namespace tovmu
