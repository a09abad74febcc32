// The two round trips, over generated files: every field layout of one to five fields (a
// record of a few columns to all 79), code page 437 letters and signs, commas, quotes, blanks
// at both ends, empty fields, every option pairing of the two directions, the CSV in pieces of
// any size, and the 32,767-line limit. A data file in the save form exported and imported
// comes back byte for byte; a CSV that imports cleanly exports back to the same values, as a
// small model of the writing (quotes only where needed, trailing blanks dropped) writes them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "doorfiles/csv_export.h"
#include "doorfiles/csv_import.h"
#include "doorfiles/data_file_lines.h"
#include "harness/product_entry.h"
#include "harness/scratch_directory.h"
#include "platform/cp437.h"
#include "platform/utf8.h"

namespace tovmu {
namespace {

constexpr std::size_t kLineLength = kSavedLineLength;

int Pick(std::mt19937& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

// One to five fields of random widths within the saved line; now and then all 79 columns, now
// and then fewer than the door's ten, so that the column past the fields matters.
CatalogueEntry RandomLayout(std::mt19937& random) {
  const int count = Pick(random, 1, 5);
  const int total = Pick(random, 0, 3) == 0 ? kSavedLineLength : Pick(random, count, 79);
  std::vector<int> widths(static_cast<std::size_t>(count), 1);
  for (int left = total - count; left > 0; --left) {
    ++widths[static_cast<std::size_t>(Pick(random, 0, count - 1))];
  }
  CatalogueEntry entry = testing::EntryWith(widths, 1, count);
  entry.index_name_1 = "Key";
  return entry;
}

// A character a data line may hold: blanks, commas, quotes, the other delimiters' signs and
// letters most often, every printable code of code page 437 now and then.
char RandomCode(std::mt19937& random) {
  static const std::string kOften = "  ,\";aZ9'";
  if (Pick(random, 0, 2) == 0) {
    return kOften[static_cast<std::size_t>(Pick(random, 0, static_cast<int>(kOften.size()) - 1))];
  }
  int code = Pick(random, 32, 254);
  return static_cast<char>(code >= 127 ? code + 1 : code);  // 127 is a control code
}

// Text of up to `room` characters with blanks at either end or none, or nothing.
std::string RandomText(std::mt19937& random, std::size_t room) {
  std::string text;
  const int shape = Pick(random, 0, 4);
  if (shape == 0 || room == 0) {
    return text;
  }
  const std::size_t length =
      shape == 1 ? room : static_cast<std::size_t>(Pick(random, 1, static_cast<int>(room)));
  for (std::size_t k = 0; k < length; ++k) {
    text += RandomCode(random);
  }
  if (shape == 2) {
    text[0] = ' ';
  }
  if (shape == 3) {
    text.back() = ' ';
  }
  return text;
}

// A line of the save form: each field's text in its columns, blanks past the fields mostly,
// something in the first ten columns.
std::string RandomLine(std::mt19937& random, const CsvColumns& columns) {
  std::string line(kLineLength, ' ');
  for (int k = 0; k < columns.field_count; ++k) {
    const auto index = static_cast<std::size_t>(k);
    std::string text = RandomText(random, columns.width[index]);
    line.replace(columns.start[index], text.size(), text);
  }
  if (Pick(random, 0, 3) == 0) {
    std::string past = RandomText(random, columns.past_room);
    line.replace(columns.record_width, past.size(), past);
  }
  if (line.find_first_not_of(' ') >= 10) {
    line[static_cast<std::size_t>(Pick(random, 0, 9))] = 'X';
  }
  return line;
}

struct Directions {
  CsvExportOptions to_csv;
  CsvImportOptions from_csv;
};

Directions RandomDirections(std::mt19937& random) {
  Directions both;
  static const char kDelimiters[] = {',', ';', '\t'};
  both.to_csv.delimiter = both.from_csv.delimiter = kDelimiters[Pick(random, 0, 2)];
  both.to_csv.cp437 = both.from_csv.cp437 = Pick(random, 0, 1) == 0;
  both.to_csv.bom = !both.to_csv.cp437 && Pick(random, 0, 1) == 0;
  both.to_csv.header = Pick(random, 0, 2) != 0;
  both.from_csv.header = !both.to_csv.header       ? CsvHeaderRule::kAbsent
                         : Pick(random, 0, 1) == 0 ? CsvHeaderRule::kDetect
                                                   : CsvHeaderRule::kPresent;
  return both;
}

// Fed to a reader in pieces of a random size, or read whole in a random number of parts.
CsvImport ImportInPieces(std::mt19937& random, const CsvColumns& columns,
                         const CsvImportOptions& options, const std::string& csv) {
  if (Pick(random, 0, 2) == 0) {
    return ImportCsv(columns, options, csv, static_cast<unsigned>(Pick(random, 1, 6)));
  }
  CsvReader reader(columns, options);
  const std::size_t piece =
      Pick(random, 0, 1) == 0 ? csv.size() + 1 : static_cast<std::size_t>(Pick(random, 1, 200));
  for (std::size_t at = 0; at < csv.size(); at += piece) {
    reader.feed(std::string_view(csv).substr(at, piece));
  }
  return reader.finish();
}

// Export, then import: the data file written back is the same bytes.
void ExpectDataFileComesBack(std::mt19937& random, int line_count, const std::string& label) {
  testing::ScratchDirectory dir;
  const CatalogueEntry entry = RandomLayout(random);
  const CsvColumns columns = CsvColumnsOf(entry);
  std::string file;
  for (int k = 0; k < line_count; ++k) {
    file += RandomLine(random, columns) + "\r\n";
  }
  dir.write("PROD.TXT", file);
  const Directions both = RandomDirections(random);

  DataLines lines;
  ASSERT_TRUE(ReadDataLines("PROD.TXT", lines).done()) << label;
  const CsvExport exported = ExportCsv(columns, lines, both.to_csv);
  EXPECT_TRUE(exported.unimportable.empty()) << label;
  const CsvImport imported = ImportInPieces(random, columns, both.from_csv, exported.text());
  ASSERT_TRUE(imported.ok()) << label << ": " << imported.refused.lines(columns).front() << "\n"
                             << exported.text();
  EXPECT_EQ(imported.header_skipped, both.to_csv.header) << label;
  ASSERT_TRUE(WriteImportedLines("BACK.TXT", imported, false, {}).ok()) << label;
  EXPECT_EQ(dir.read("BACK.TXT"), file) << label << "\n" << exported.text();
}

TEST(CsvRoundTripTest, DataFileInTheSaveFormComesBackByteForByte) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    ExpectDataFileComesBack(random, Pick(random, 1, 40), "seed " + std::to_string(seed));
  }
}

TEST(CsvRoundTripTest, DataFileOfTheMostLinesComesBackByteForByte) {
  for (unsigned seed = 1; seed <= 2; ++seed) {
    std::mt19937 random(seed);
    ExpectDataFileComesBack(random, kMaxDataLines, "seed " + std::to_string(seed));
  }
}

std::string TrimmedEnd(const std::string& text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string Quoted(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    out += c == '"' ? "\"\"" : std::string(1, c);
  }
  return out + "\"";
}

bool MustBeQuoted(const std::string& value, char delimiter) {
  return value.find_first_of(std::string("\"\r\n") + delimiter) != std::string::npos;
}

// The model's form of one value: quoted only when it holds the delimiter, a quote or a line
// end, begins with a blank, or is a row's one empty value; its quotes doubled.
std::string ModelValue(const std::string& value, char delimiter, bool alone) {
  const bool quoted = MustBeQuoted(value, delimiter) || (!value.empty() && value[0] == ' ') ||
                      (alone && value.empty());
  return quoted ? Quoted(value) : value;
}

// A row's values in code page 437: the fields', now and then one past them, trailing empty
// ones dropped now and then, as spreadsheets drop them; never a row the door would skip.
std::vector<std::string> RandomRow(std::mt19937& random, const CsvColumns& columns) {
  for (;;) {
    std::vector<std::string> values;
    const std::string line = RandomLine(random, columns);
    for (int k = 0; k < columns.field_count; ++k) {
      const auto index = static_cast<std::size_t>(k);
      values.push_back(line.substr(columns.start[index], columns.width[index]));
    }
    if (Pick(random, 0, 2) == 0) {
      values.push_back(line.substr(columns.record_width));
    }
    std::string placed;
    for (const std::string& value : values) {
      placed += value;
    }
    while (values.size() > 1 && Pick(random, 0, 1) == 0 && TrimmedEnd(values.back()).empty()) {
      values.pop_back();
    }
    if (placed.find_first_not_of(' ') < 10) {
      return values;
    }
  }
}

std::string AsCsvText(const std::string& codes, bool cp437) {
  if (cp437) {
    return codes;
  }
  std::string text;
  for (char c : codes) {
    AppendUtf8(text, GlyphOf(static_cast<std::uint8_t>(c)));
  }
  return text;
}

// Import, then export: the values come back, each without the trailing blanks that are its
// field's padding, in the export's own quoting.
TEST(CsvRoundTripTest, CleanCsvExportsBackToTheSameValues) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 random(seed);
    const std::string label = "seed " + std::to_string(seed);
    const CatalogueEntry entry = RandomLayout(random);
    const CsvColumns columns = CsvColumnsOf(entry);
    const Directions both = RandomDirections(random);
    const char delimiter = both.to_csv.delimiter;
    const bool cp437 = both.to_csv.cp437;

    std::vector<std::vector<std::string>> rows;
    const int row_count = Pick(random, 1, 30);
    rows.reserve(static_cast<std::size_t>(row_count));
    for (int r = 0; r < row_count; ++r) {
      rows.push_back(RandomRow(random, columns));
    }

    // The CSV as another writer would write it: quotes where needed and now and then where
    // not, values with their trailing blanks or without, LF or CR LF rows, no end at the end.
    std::string csv = both.to_csv.bom ? "\xEF\xBB\xBF" : "";
    if (both.to_csv.header) {
      for (int k = 0; k < columns.field_count; ++k) {
        csv +=
            (k > 0 ? std::string(1, delimiter) : "") + columns.names[static_cast<std::size_t>(k)];
      }
      csv += "\r\n";
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t k = 0; k < rows[r].size(); ++k) {
        const std::string value =
            AsCsvText(Pick(random, 0, 1) == 0 ? TrimmedEnd(rows[r][k]) : rows[r][k], cp437);
        const bool must = MustBeQuoted(value, delimiter) || (rows[r].size() == 1 && value.empty());
        csv += (k > 0 ? std::string(1, delimiter) : "") +
               (must || Pick(random, 0, 2) == 0 ? Quoted(value) : value);
      }
      if (r + 1 < rows.size() || Pick(random, 0, 1) == 0) {
        csv += Pick(random, 0, 1) == 0 ? "\r\n" : "\n";
      }
    }

    const CsvImport imported = ImportInPieces(random, columns, both.from_csv, csv);
    ASSERT_TRUE(imported.ok()) << label << ": " << imported.refused.lines(columns).front() << "\n"
                               << csv;
    ASSERT_EQ(imported.line_count, row_count) << label;

    DataLines lines;
    for (int k = 1; k <= imported.line_count; ++k) {
      lines.add(std::string(imported.line(k)));
    }
    const CsvExport exported = ExportCsv(columns, lines, both.to_csv);

    bool past = false;
    for (const auto& values : rows) {
      past = past || (values.size() > static_cast<std::size_t>(columns.field_count) &&
                      !TrimmedEnd(values.back()).empty());
    }
    const std::size_t width = static_cast<std::size_t>(columns.field_count) + (past ? 1 : 0);
    std::string expected = both.to_csv.bom ? "\xEF\xBB\xBF" : "";
    if (both.to_csv.header) {
      for (std::size_t k = 0; k < width; ++k) {
        expected += (k > 0 ? std::string(1, delimiter) : "") +
                    ModelValue(AsCsvText(columns.names[k], cp437), delimiter, width == 1);
      }
      expected += "\r\n";
    }
    for (const auto& values : rows) {
      for (std::size_t k = 0; k < width; ++k) {
        const std::string value = k < values.size() ? TrimmedEnd(values[k]) : std::string();
        expected += (k > 0 ? std::string(1, delimiter) : "") +
                    ModelValue(AsCsvText(value, cp437), delimiter, width == 1);
      }
      expected += "\r\n";
    }
    EXPECT_EQ(exported.text(), expected) << label << "\n" << csv;
  }
}

}  // namespace
}  // namespace tovmu
