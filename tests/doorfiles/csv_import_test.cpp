// The CSV made into data lines: a table of inputs, each with the lines it gives or the words of
// every refusal, over one layout (fields 10, 6 and 5 wide, named by the heading, and 58 columns
// past them); the header rules; the bounds (rows, a quote never closed); and the same outcome
// whatever pieces the CSV comes in.
#include "doorfiles/csv_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doorfiles/data_file_lines.h"
#include "doorfiles/derived_files.h"
#include "harness/product_entry.h"

namespace tovmu {
namespace {

// Builds data lines from CSV text over one fixed layout and compares them, with the words of the
// refusals, to expected ones. A test hands its text to Import, which either feeds a CsvReader
// piece by piece or calls ImportCsv with a number of parts, and flattens the result into an
// Outcome of plain strings. The table of cases goes through both ways; later tests take one
// reading as the measure for the reading in parts, or drive a CsvReader directly where feed's
// answer matters.
CatalogueEntry Layout() {
  CatalogueEntry entry = testing::EntryWith({10, 6, 5}, 1, 2);
  entry.heading = "Maker     Item  Price";
  return entry;
}

// The result in a form that EXPECT_EQ can compare and print. The refusals and cuts are already
// worded with the layout's column names, so a changed wording fails these tests as well as a
// changed rule.
struct Outcome {
  std::vector<std::string> lines;    // trimmed of their padding
  std::vector<std::string> refused;  // every refusal's words, in order
  std::vector<std::string> cut;
  bool header_skipped = false;
};

// Fed to a reader in pieces of `piece` bytes, or, with `parts`, read whole in that many parts
// side by side.
Outcome Import(const std::string& csv, const CsvImportOptions& options = {},
               std::size_t piece = std::string::npos, unsigned parts = 0) {
  const CsvColumns columns = CsvColumnsOf(Layout());
  CsvImport import;
  if (parts > 0) {
    import = ImportCsv(columns, options, csv, parts);
  } else {
    CsvReader reader(columns, options);
    // With the default piece of npos the first pass takes the whole text, since substr stops at
    // the end, and adding npos to 0 ends the loop. An empty text is never fed at all and goes
    // straight to finish. A piece of 0 would never advance, so it is passed only together with
    // parts, where this branch is not taken.
    for (std::size_t at = 0; at < csv.size(); at += piece) {
      // The answer of feed is not looked at here, so a reader that has already stopped is fed the
      // remaining pieces too, and its outcome must not change by that.
      reader.feed(std::string_view(csv).substr(at, piece));
    }
    import = reader.finish();
  }
  Outcome outcome;
  for (int k = 1; k <= import.line_count; ++k) {
    // The padding is checked here, before it is trimmed away, so that the expected lines can be
    // written without it. Lines are numbered from 1.
    EXPECT_EQ(import.line(k).size(), static_cast<std::size_t>(kSavedLineLength));
    outcome.lines.emplace_back(TrimTrailingBlanks(import.line(k)));
  }
  outcome.refused = import.refused.lines(columns);
  outcome.cut = import.cut.lines(columns);
  outcome.header_skipped = import.header_skipped;
  return outcome;
}

// Only the delimiter has to be given; the other settings default to a detected header, UTF-8 text
// and refusing long values, not cutting them.
CsvImportOptions With(char delimiter, CsvHeaderRule header = CsvHeaderRule::kDetect,
                      bool cp437 = false, bool cut = false) {
  CsvImportOptions options;
  options.delimiter = delimiter;
  options.header = header;
  options.cp437 = cp437;
  options.cut = cut;
  return options;
}

// The members stand in the order in which the table's braces fill them. A case may expect both
// lines and refusals, because a refused value does not remove its row.
struct Case {
  const char* name;
  std::string csv;
  CsvImportOptions options;
  std::vector<std::string> lines;
  std::vector<std::string> refused;
};

// The table below copies these options while it is being built, and objects in one source file are
// initialised in the order of their definitions, so they must stay above it.
const CsvImportOptions kPlain;
const CsvImportOptions kSemicolons = With(';');
const CsvImportOptions kCp437 = With(',', CsvHeaderRule::kDetect, true);

// A refused value leaves its field blank and the rest of the row is still laid out: in "Acme;Bolt,
// M4;1,00" the second value has 8 characters for 6 columns, so the line has Acme in column 1,
// blanks through column 16 and 1,00 from column 17. Broken quoting in the first row gives no line
// at all.
const std::vector<Case> kCases = {
    {"plain rows, CR LF",
     "Acme,Bolt,1.00\r\nZenith,Nut,0.50\r\n",
     kPlain,
     {"Acme      Bolt  1.00", "Zenith    Nut   0.50"},
     {}},
    {"LF rows and no line end at the end",
     "Acme,Bolt,1.00\nZenith,Nut,0.50",
     kPlain,
     {"Acme      Bolt  1.00", "Zenith    Nut   0.50"},
     {}},
    {"quoted commas", "\"Acme, Inc\",\"B,lt\",1\r\n", kPlain, {"Acme, Inc B,lt  1"}, {}},
    {"doubled quotes", "\"Say \"\"hi\"\"\",\"\"\"\",2\r\n", kPlain, {"Say \"hi\"  \"     2"}, {}},
    {"semicolons with --delimiter=;",
     "Acme;Bolt, M4;1,00\r\n",
     kSemicolons,
     {"Acme            1,00"},
     {"row 1, column B (Item): 8 characters, the field holds 6"}},
    {"semicolons", "Acme;M4;1,00\r\n", kSemicolons, {"Acme      M4    1,00"}, {}},
    {"a byte-order mark is skipped",
     "\xEF\xBB\xBF"
     "Acme,Bolt,1\r\n",
     kPlain,
     {"Acme      Bolt  1"},
     {}},
    {"a quoted line end",
     "\"Acme\r\nInc\",Bolt,1\r\n",
     kPlain,
     {"          Bolt  1"},
     {"row 1, column A (Maker): holds a line end"}},
    {"an empty last cell and cells dropped",
     "Acme,Bolt,\r\nZenith\r\n",
     kPlain,
     {"Acme      Bolt", "Zenith"},
     {}},
    {"the column past the fields",
     "Acme,Bolt,1,in stock\r\n",
     kPlain,
     {"Acme      Bolt  1    in stock"},
     {}},
    {"empty cells past it are nothing", "Acme,Bolt,1,,,\r\n", kPlain, {"Acme      Bolt  1"}, {}},
    {"too many cells",
     "Acme,Bolt,1,in stock,extra\r\n",
     kPlain,
     {"Acme      Bolt  1    in stock"},
     {"row 1, column E: a value past the column after the fields, which the data line has no "
      "room for"}},
    {"the column past the fields too long",
     "Acme,Bolt,1," + std::string(59, 'x') + "\r\n",
     kPlain,
     {"Acme      Bolt  1"},
     {"row 1, column D (Past the fields): 59 characters, the columns past the fields hold 58"}},
    {"a value one column too long",
     "Acme,Bolts!!,1\r\n",
     kPlain,
     {"Acme            1"},
     {"row 1, column B (Item): 7 characters, the field holds 6"}},
    {"trailing blanks past the field are its padding",
     "Acme,Bolt   ,1\r\n",
     kPlain,
     {"Acme      Bolt  1"},
     {}},
    {"leading blanks kept, quoted or not",
     " Acme,\"  Nut\",1\r\n",
     kPlain,
     {" Acme       Nut 1"},
     {}},
    {"code page 437 letters from UTF-8",
     "Müller,Crème,½ £\r\n",
     kPlain,
     {"M\x81ller    Cr\x8Ame \xAB \x9C"},
     {}},
    {"an unmappable character",
     "Acme,Bolt,1 €\r\n",
     kPlain,
     {"Acme      Bolt"},
     {"row 1, column C (Price): U+20AC has no form in code page 437"}},
    {"a glyph of a control code",
     "Acme \xE2\x98\xBA,Bolt,1\r\n",
     kPlain,
     {"          Bolt  1"},
     {"row 1, column A (Maker): U+263A stands for control code 1, which the door cannot show"}},
    {"a control code",
     "Acme\tInc,Bolt,1\r\n",
     kPlain,
     {"          Bolt  1"},
     {"row 1, column A (Maker): holds control code 9"}},
    {"bytes that are not UTF-8",
     "M\x81ller,Bolt,1\r\n",
     kPlain,
     {"          Bolt  1"},
     {"row 1, column A (Maker): not UTF-8 text (--cp437 reads code page 437)"}},
    {"the same bytes with --cp437", "M\x81ller,Bolt,1\r\n", kCp437, {"M\x81ller    Bolt  1"}, {}},
    {"no byte-order mark in code page 437",
     "\xEF\xBB\xBF"
     "Acme,Bolt,1\r\n",
     kCp437,
     {"\xEF\xBB\xBF"
      "Acme   Bolt  1"},
     {}},
    {"a row the door would skip",
     "Acme,Bolt,1\r\n,Nut,2\r\n",
     kPlain,
     {"Acme      Bolt  1", "          Nut   2"},
     {"row 2: its first ten columns would be blank, and the door skips such a line"}},
    {"every problem named, one per row",
     "Acme,Bolts!!,1\r\nAcme,Bolt,123456\r\n",
     kPlain,
     {"Acme            1", "Acme      Bolt"},
     {"row 1, column B (Item): 7 characters, the field holds 6",
      "row 2, column C (Price): 6 characters, the field holds 5"}},
    {"a quote inside an unquoted value",
     "Acme,Bo\"lt,1\r\n",
     kPlain,
     {},
     {"row 1: not well-formed CSV: a quote inside a value that does not begin with one, or text "
      "after a value's closing quote"}},
    {"a quote never closed",
     "Acme,\"Bolt,1\r\n",
     kPlain,
     {},
     {"row 1: a quoted value is not closed by the end of the file"}},
    {"nothing but the names",
     "Maker,Item,Price\r\n",
     kPlain,
     {},
     {"row 2: no rows of data: an import would leave the data file empty"}},
    {"an empty file",
     "",
     kPlain,
     {},
     {"row 1: no rows of data: an import would leave the data file empty"}},
};

TEST(CsvImportTest, EachInputGivesItsLinesOrItsRefusals) {
  for (const Case& c : kCases) {
    // Pieces of one byte put a boundary inside each CR LF, doubled quote, byte-order mark and
    // multi-byte character, so the reader has to carry its state from one feed to the next.
    for (std::size_t piece : {std::string::npos, std::size_t{1}}) {
      Outcome outcome = Import(c.csv, c.options, piece);
      EXPECT_EQ(outcome.lines, c.lines) << c.name << ", pieces of " << piece;
      EXPECT_EQ(outcome.refused, c.refused) << c.name << ", pieces of " << piece;
    }
    // Many cases have a single row or none, so asking for two or three parts also covers more
    // parts than there are rows.
    for (unsigned parts : {1U, 2U, 3U}) {
      Outcome outcome = Import(c.csv, c.options, 0, parts);
      EXPECT_EQ(outcome.lines, c.lines) << c.name << ", " << parts << " parts";
      EXPECT_EQ(outcome.refused, c.refused) << c.name << ", " << parts << " parts";
    }
  }
}

// The parts begin where rows do, quoted line ends and doubled quotes in between, and their
// rows are numbered on from the part before.
TEST(CsvImportTest, PartsReadSideBySideGiveWhatOneReadingGives) {
  std::string csv = "Maker,Item,Price\r\n";
  for (int k = 0; k < 200; ++k) {
    // The tests run from the top, so k = 35 takes the first form although 5 divides it too. Over
    // the 200 rows that makes 29, 34 and 45 refused rows of the three kinds, 108 together, and 92
    // that pass.
    csv += k % 7 == 0   ? "\"Ac\"\"me\",\"B\nlt\",1\r\n"   // refused: a line end
           : k % 5 == 0 ? "Acme,Bolts!!,1\n"               // refused: one too long
           : k % 3 == 0 ? "\"Ac,\r\nme\",Bolt,\"\"\"\"\n"  // refused: a line end
                        : "\"Acme\",\"\"\"B\"\"\",\"1,2\"\r\n";
  }
  const Outcome one = Import(csv);
  // Refused rows count among the 200 lines and the row of names does not.
  ASSERT_EQ(one.lines.size(), 200u) << ::testing::PrintToString(one.refused);
  // The list stops at twenty refusals and adds a closing count, so more than twenty entries means
  // the count is in play: 108 refusals give 21 entries, the last one standing for 88. The parts'
  // counts must add up to the same.
  ASSERT_GT(one.refused.size(), 20u);
  for (unsigned parts : {2U, 5U, 16U, 64U}) {
    const Outcome read = Import(csv, {}, 0, parts);
    EXPECT_EQ(read.lines, one.lines) << parts;
    EXPECT_EQ(read.refused, one.refused) << parts;
    EXPECT_TRUE(read.header_skipped) << parts;
  }
  // Empty lines, which are no rows, before the first row: the names' row is still the first.
  const std::string blank_first = std::string(csv.size(), '\n') + csv;
  // At least half of this text is empty lines, so an even cut into five would leave the first two
  // parts without any row, and the names have to be recognised in a later one.
  EXPECT_EQ(Import(blank_first, {}, 0, 5).lines, one.lines);
  EXPECT_TRUE(Import(blank_first, {}, 0, 5).header_skipped);
  // A quote opened in the first part and never closed: no row begins after it.
  const std::string open_quote = "Acme,\"Bolt\n" + std::string(2000, '\n') + "Acme,Bolt,1\r\n";
  // The 2000 line ends and the last line look like rows to a part that starts among them, but they
  // all lie inside the open quote.
  EXPECT_EQ(Import(open_quote, {}, 0, 4).refused, Import(open_quote).refused);
  // A fault in a later part stops the whole there; the rows after it are not looked at.
  const std::string faulty = csv + "Acme,Bo\"lt,1\r\n" + csv;
  // The reading stops at row 202. Rows read beyond it would add lines and raise the closing count
  // of refusals, so both are compared.
  const Outcome stopped = Import(faulty);
  EXPECT_EQ(Import(faulty, {}, 0, 7).refused, stopped.refused);
  EXPECT_EQ(Import(faulty, {}, 0, 7).lines, stopped.lines);
}

TEST(CsvImportTest, FirstRowOfNamesIsSkippedInAnyCaseUnlessToldOtherwise) {
  // The names match despite the blanks around the first one and the different case, and the name
  // of the column past the fields may be among them.
  const std::string names = " maker ,ITEM,Price,past the fields\r\nAcme,Bolt,1\r\n";
  Outcome detected = Import(names);
  EXPECT_TRUE(detected.header_skipped);
  EXPECT_EQ(detected.lines, std::vector<std::string>{"Acme      Bolt  1"});

  // Not the names (a field's differs): a row of data, here one that is refused.
  Outcome other = Import("Maker,Items,Price\r\nAcme,Bolt,1\r\n");
  // One differing name is enough to make the row data. Its values fit their fields of 10, 6 and 5,
  // so it becomes the first line.
  EXPECT_FALSE(other.header_skipped);
  EXPECT_TRUE(other.refused.empty());
  EXPECT_EQ(other.lines, (std::vector<std::string>{"Maker     Items Price", "Acme      Bolt  1"}));

  // Here the first row is dropped whatever it holds.
  Outcome forced = Import("Anything,at,all\r\nAcme,Bolt,1\r\n", With(',', CsvHeaderRule::kPresent));
  EXPECT_TRUE(forced.header_skipped);
  EXPECT_EQ(forced.lines, std::vector<std::string>{"Acme      Bolt  1"});

  // The same text that was detected above is now kept as data. The leading blank of the first
  // value stays, the trailing one merges into the padding, and the fourth value begins right after
  // the five columns of Price.
  Outcome kept = Import(names, With(',', CsvHeaderRule::kAbsent));
  EXPECT_FALSE(kept.header_skipped);
  EXPECT_EQ(kept.lines.front(), " maker    ITEM  Pricepast the fields");
}

TEST(CsvImportTest, CutShortensLongValuesAndSaysWhere) {
  Outcome outcome =
      Import("Acme Corporation,Bolts!!,1\r\n", With(',', CsvHeaderRule::kDetect, false, true));
  EXPECT_TRUE(outcome.refused.empty());
  // Both cut values fill their fields of 10 and 6 exactly, so nothing separates them from each
  // other or from the 1. Cuts are reported in their own list and do not refuse the import.
  EXPECT_EQ(outcome.lines, std::vector<std::string>{"Acme CorpoBolts!1"});
  EXPECT_EQ(outcome.cut, (std::vector<std::string>{
                             "row 1, column A (Maker): 16 characters, the field holds 10: cut",
                             "row 1, column B (Item): 7 characters, the field holds 6: cut"}));
}

TEST(CsvImportTest, TwentyRefusalsAreListedAndTheRestCounted) {
  std::string csv;
  for (int k = 0; k < 25; ++k) {
    // An empty first cell leaves the ten columns of Maker blank, which refuses the row; each row
    // gives one refusal.
    csv += ",x,1\r\n";
  }
  Outcome outcome = Import(csv);
  // Twenty worded refusals and one closing entry for the other 25 - 20 = 5.
  ASSERT_EQ(outcome.refused.size(), 21u);
  EXPECT_EQ(outcome.refused[19],
            "row 20: its first ten columns would be blank, and the door skips such a line");
  EXPECT_EQ(outcome.refused[20], "and 5 more");
}

TEST(CsvImportTest, RowsPastTheLimitAreRefusedAndTheReadStops) {
  std::string csv;
  for (int k = 0; k < kMaxDataLines; ++k) {
    csv += "Acme,Bolt,1\r\n";
  }
  // Exactly the limit of rows is accepted, read whole or in parts.
  EXPECT_TRUE(Import(csv).refused.empty());
  EXPECT_TRUE(Import(csv, {}, 0, 4).refused.empty());
  // The names are row 1 and the allowed data rows 2 to 32768, so the first row too many is 32769;
  // the names do not use up any of the limit. Both extra rows also have an Item too long, yet one
  // refusal is expected, which shows that their values are not examined.
  const std::string one_more =
      "Maker,Item,Price\r\n" + csv + "Acme,Bolts!!,2\r\nAcme,Bolts!!,3\r\n";
  const std::vector<std::string> refused = {
      "row 32769: more than 32767 rows of data, the most an index can hold"};
  EXPECT_EQ(Import(one_more).refused, refused);
  EXPECT_EQ(Import(one_more, {}, 0, 4).refused, refused);
  const CsvColumns columns = CsvColumnsOf(Layout());
  CsvReader reader(columns, {});
  EXPECT_TRUE(reader.feed(csv));
  // A false answer tells the caller to stop feeding, and finish still has to be called to get the
  // reason. Without a row of names the first row too many is 32768.
  EXPECT_FALSE(reader.feed("Acme,Bolt,2\r\nAcme,Bolt,3\r\n"));
  CsvImport import = reader.finish();
  EXPECT_EQ(import.refused.lines(columns),
            std::vector<std::string>{"row 32768: more than 32767 rows of data, the most an index "
                                     "can hold"});
}

TEST(CsvImportTest, QuoteNeverClosedIsRefusedBeforeItTakesAllMemory) {
  const CsvColumns columns = CsvColumnsOf(Layout());
  CsvReader reader(columns, {});
  reader.feed("Acme,\"");
  const std::string piece(64 * 1024, 'x');
  int pieces = 0;
  // Sixteen pieces of 65536 bytes come to exactly 1048576, the longest value allowed, so the next
  // one passes the limit. The bound of 100 only keeps a failing test from running on.
  while (reader.feed(piece)) {
    ASSERT_LT(++pieces, 100) << "the value grew without bound";
  }
  // The refusal names the length, not the missing closing quote, because the reader gave up before
  // the end of the text.
  EXPECT_EQ(reader.finish().refused.lines(columns),
            std::vector<std::string>{
                "row 1: a value longer than 1048576 bytes (a quote that is never closed?)"});
}

}  // namespace
}  // namespace tovmu
