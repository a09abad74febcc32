// A data file's lines as CSV: the first row's names, the quoting, the trimming, the column
// past the fields, the code page and the marks, each byte for byte; and the lines an import
// would refuse, named.
#include "doorfiles/csv_export.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/product_entry.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

DataLines LinesOf(const std::vector<std::string>& lines) {
  DataLines data;
  for (const std::string& line : lines) {
    data.add(line);
  }
  return data;
}

CatalogueEntry Layout() {
  CatalogueEntry entry = testing::EntryWith({10, 6, 5}, 1, 2);
  entry.heading = "Maker     Item  Price";
  return entry;
}

std::string Export(const std::vector<std::string>& lines, const CsvExportOptions& options = {},
                   const CatalogueEntry& entry = Layout()) {
  return ExportCsv(CsvColumnsOf(entry), LinesOf(lines), options).text();
}

TEST(CsvExportTest, NamesComeFromTheHeadingElseTheIndexElseTheFieldNumber) {
  CatalogueEntry entry = testing::EntryWith({10, 6, 5, 3}, 2, 3);
  entry.heading = "Maker           Price   Rest";  // field 2's and field 4's columns blank
  entry.index_name_1 = " Item ";
  entry.index_name_2 = "Cost";
  CsvExportOptions options;
  EXPECT_EQ(Export({"Acme      Bolt  1    abcextra"}, options, entry),
            "Maker,Item,Price,Field 4,Rest\r\nAcme,Bolt,1,abc,extra\r\n");
  entry.heading.clear();
  EXPECT_EQ(Export({"Acme      Bolt  1    abc"}, options, entry),
            "Field 1,Item,Cost,Field 4\r\nAcme,Bolt,1,abc\r\n");
  EXPECT_EQ(Export({"Acme      Bolt  1    abc+"}, options, entry),
            "Field 1,Item,Cost,Field 4,Past the fields\r\nAcme,Bolt,1,abc,+\r\n");
}

TEST(CsvExportTest, ValuesAreTrimmedAtTheEndAndQuotedOnlyWhenTheyMustBe) {
  CsvExportOptions no_header;
  no_header.header = false;
  EXPECT_EQ(Export({"Acme, Inc \"x\"   1;2",  // a comma, quotes, the other delimiter
                    "  Acme      Bolt",       // leading blanks, an empty last field
                    "Zenith"},                // a short line
                   no_header),
            "\"Acme, Inc\",\"\"\"x\"\"\",1;2\r\n\"  Acme\",\"  Bolt\",\r\nZenith,,\r\n");
  CsvExportOptions semicolons = no_header;
  semicolons.delimiter = ';';
  EXPECT_EQ(Export({"Acme, Inc Bolt  1;2"}, semicolons), "Acme, Inc;Bolt;\"1;2\"\r\n");
  // One field, one empty value: quoted, or the row would be an empty line, which is no row.
  EXPECT_EQ(Export({"", "x"}, no_header, testing::EntryWith({10}, 1, 1)), "\"\"\r\nx\r\n");
}

TEST(CsvExportTest, CodePage437GoesOutAsUtf8OrAsItsBytes) {
  const std::vector<std::string> lines = {"M\x81ller    Cr\x8Ame \xAB \x9C  \xFF"};
  CsvExportOptions options;
  options.header = false;
  EXPECT_EQ(Export(lines, options), "Müller,Crème,½ £,\u00A0\r\n");
  options.bom = true;
  EXPECT_EQ(Export(lines, options), "\xEF\xBB\xBFMüller,Crème,½ £,\u00A0\r\n");
  options.bom = false;
  options.cp437 = true;
  EXPECT_EQ(Export(lines, options), "M\x81ller,Cr\x8Ame,\xAB \x9C,\xFF\r\n");
}

TEST(CsvExportTest, LinesAnImportWouldRefuseAreNamedAndStillExported) {
  CsvExport exported =
      ExportCsv(CsvColumnsOf(Layout()),
                LinesOf({"Acme      Bo\tlt 1", "Acme      Bolt  1", "          Nut   2",
                         "Acme" + std::string(76, ' ') + "x"}),
                {});
  EXPECT_EQ(exported.rows, 4);
  EXPECT_EQ(exported.unimportable.lines(CsvColumnsOf(Layout())),
            (std::vector<std::string>{
                "line 1, column B (Item): control code 9, which an import refuses",
                "line 3: its first ten columns are blank, so the door skips it; an import "
                "refuses it",
                "line 4, column D (Past the fields): text past column 79, which an import "
                "refuses"}));
  EXPECT_EQ(exported.text().substr(exported.text().find('\n') + 1, 16), "Acme,Bo\tlt,1,\r\nA");
}

TEST(CsvExportTest, PartsWrittenSideBySideGiveWhatOneWritingGives) {
  // Every kind of line, over and over, so that each part holds some of each: plain, quoted,
  // code page 437 letters, one an import would refuse for each reason, and one with text past
  // the fields, which gives every row the column past them.
  const std::vector<std::string> kinds = {"Acme      Bolt  1",
                                          "Acme      Nut,  \"2\"",
                                          "B\x84yside   \x82t\x8A\x65  3",
                                          "Acme      Bo\tlt 1",
                                          "          Nut   2",
                                          "Acme      Bolt  1    past",
                                          "Acme" + std::string(76, ' ') + "x"};
  std::vector<std::string> lines;
  lines.reserve(100);
  for (int k = 0; k < 100; ++k) {
    lines.push_back(kinds[static_cast<std::size_t>(k * 3 % 7)]);
  }
  const CsvColumns columns = CsvColumnsOf(Layout());
  for (const CsvExportOptions& options :
       {CsvExportOptions{}, CsvExportOptions{false, true, false, ';'},
        CsvExportOptions{true, false, true, ','}}) {
    const CsvExport one = ExportCsv(columns, LinesOf(lines), options, 1);
    ASSERT_GT(one.unimportable.count(), kListedProblems);
    ASSERT_TRUE(one.past_column);
    for (unsigned parts : {2U, 3U, 7U, 8U, 100U, 150U}) {
      const CsvExport read = ExportCsv(columns, LinesOf(lines), options, parts);
      EXPECT_EQ(read.text(), one.text()) << parts << " parts";
      EXPECT_EQ(read.rows, one.rows) << parts << " parts";
      EXPECT_EQ(read.unimportable.count(), one.unimportable.count()) << parts << " parts";
      EXPECT_EQ(read.unimportable.lines(columns), one.unimportable.lines(columns))
          << parts << " parts";
    }
  }
  EXPECT_EQ(ExportCsv(columns, LinesOf({}), {}, 4).text(), "Maker,Item,Price\r\n");
}

TEST(CsvExportTest, LinesAreReadAsTheIndexBuildReadsThem) {
  testing::ScratchDirectory dir;
  dir.write("PROD.TXT",
            "one\r\ntwo\rthree\nfour\r\n\x1A"
            "after the mark\r\n");
  DataLines lines;
  EXPECT_TRUE(ReadDataLines("PROD.TXT", lines).done());
  ASSERT_EQ(lines.count(), 4);
  EXPECT_EQ(lines.line(2), "two");
  EXPECT_EQ(lines.line(4), "four");
  EXPECT_EQ(ReadDataLines("NONE.TXT", lines).outcome, PassOutcome::kDataFileMissing);
  std::string many;
  for (int k = 0; k <= kMaxDataLines; ++k) {
    many += "x\n";
  }
  dir.write("MANY.TXT", many);
  DataLines too_many;
  EXPECT_EQ(ReadDataLines("MANY.TXT", too_many).outcome, PassOutcome::kTooManyLines);
}

}  // namespace
}  // namespace tovmu
