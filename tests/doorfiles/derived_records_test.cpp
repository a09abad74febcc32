// The records one data line gives, against a small independent model of the derived files, and
// the parts of the format that whole files cannot reach: line numbers past one byte and up to
// the limit, a carriage return left at a line's end, the names of the files.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "doorfiles/derived_files.h"
#include "harness/product_entry.h"

namespace tovmu {
namespace {

using testing::EntryWith;

using namespace std::string_literals;

struct Files {
  std::string records, primary_index, secondary_index;
  bool operator==(const Files&) const = default;
};

// The line's records appended to the files, the pieces started afresh after each line, so the
// previous key is carried from piece to piece.
void Add(DerivedRecords& builder, Files& files, std::string_view line, int number) {
  builder.add_line(line, number);
  RecordPieces pieces = builder.pieces();
  files.records += pieces.records;
  files.primary_index += pieces.primary_index;
  files.secondary_index += pieces.secondary_index;
  builder.start_piece();
}

Files Build(const CatalogueEntry& entry, const std::vector<std::string>& lines) {
  DerivedRecords builder(entry);
  Files files;
  int number = 0;
  for (const std::string& line : lines) {
    Add(builder, files, line, ++number);
  }
  return files;
}

// The model: every byte worked out column by column from the description of the files, with
// nothing shared with the builder.
Files Model(const CatalogueEntry& entry, const std::vector<std::string>& lines) {
  auto key_of = [&](const std::string& line, int field) {
    int start = 0;
    for (int k = 1; k < field; ++k) {
      start += entry.field_width[static_cast<std::size_t>(k - 1)];
    }
    std::string key;
    for (int c = start; c < start + entry.field_width[static_cast<std::size_t>(field - 1)]; ++c) {
      if (c < static_cast<int>(line.size())) {
        unsigned char byte = static_cast<unsigned char>(line[static_cast<std::size_t>(c)]);
        key += static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 32 : byte);
      }
    }
    return key;
  };
  auto padded = [](std::string text, int width) {
    while (static_cast<int>(text.size()) < width) {
      text += ' ';
    }
    return text.substr(0, static_cast<std::size_t>(width));
  };
  Files files;
  std::string previous;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    std::string key = key_of(line, entry.index_field_1);
    if (key != previous) {
      int number = static_cast<int>(i + 1);
      files.primary_index += padded(key, entry.width_of(entry.index_field_1));
      files.primary_index += static_cast<char>(number % 256);
      files.primary_index += static_cast<char>(number / 256);
      previous = key;
    }
    files.records += padded(line, 80);
    files.secondary_index +=
        padded(key_of(line, entry.index_field_2), entry.width_of(entry.index_field_2));
  }
  return files;
}

TEST(DerivedRecordsTest, MatchesTheModelOnGeneratedDataFiles) {
  std::mt19937 random(20261222);
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Few distinct keys, so runs, case-only differences and keys cut short by the line end occur.
  // Letters and their neighbours in the code table, also with the high bit set (0xE1 is "a" + 128).
  const std::string alphabet = "aAbB  zZ09.`{@[\xE1\x80\xFF\xFA\xDB\xC1";
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<int> widths;
    int room = 79;
    int field_count = 1 + below(5);
    for (int k = 0; k < field_count && room > 0; ++k) {
      int width = 1 + below(k + 1 == field_count ? room : std::min(room, 6));
      widths.push_back(width);
      room -= width;
    }
    int fields = static_cast<int>(widths.size());
    CatalogueEntry entry = EntryWith(widths, 1 + below(fields), 1 + below(fields));

    std::vector<std::string> lines(static_cast<std::size_t>(below(40)));
    std::string run;
    for (std::string& line : lines) {
      if (below(3) == 0) {
        run.clear();
        for (int n = below(90); n > 0; --n) {
          run += alphabet[static_cast<std::size_t>(below(static_cast<int>(alphabet.size())))];
        }
      }
      line = run.substr(0, static_cast<std::size_t>(below(static_cast<int>(run.size()) + 1)));
    }
    ASSERT_EQ(Build(entry, lines), Model(entry, lines)) << "trial " << trial;
  }
}

TEST(DerivedRecordsTest, LineNumbersAreTwoBytesLowFirstUpToTheLimit) {
  CatalogueEntry entry = EntryWith({2, 1}, 1, 2);
  DerivedRecords builder(entry);
  Files files;
  Add(builder, files, "A", 1);
  Add(builder, files, "B", 256);
  Add(builder, files, "C", 300);
  Add(builder, files, "D", kMaxDataLines);
  EXPECT_EQ(files.primary_index,
            "A \x01\x00"s
            "B \x00\x01"s
            "C \x2C\x01"s
            "D \xFF\x7F"s);
}

TEST(DerivedRecordsTest, OneCarriageReturnAtTheEndIsNotPartOfTheLine) {
  CatalogueEntry entry = EntryWith({4, 3}, 1, 2);
  Files files = Build(entry, {"abcd\r", "abcd\r\r", "ab\rcd"});
  EXPECT_EQ(files.records, "abcd" + std::string(76, ' ') + "abcd\r" + std::string(75, ' ') +
                               "ab\rcd" + std::string(75, ' '));
  EXPECT_EQ(files.primary_index,
            "ABCD\x01\x00"s
            "AB\rC\x03\x00"s);
  EXPECT_EQ(files.secondary_index, "   \r  D  ");
}

TEST(DerivedFileNamesTest, BaseNameRunsToTheFirstDot) {
  struct Case {
    const char* database_name;
    const char* data_file;
    const char* base;
  };
  static constexpr Case kCases[] = {
      {"PROD", "PROD.TXT", "PROD"},
      {"PROD.V2", "PROD.V2.TXT", "PROD"},
      {"DATA\\PARTS", "DATA\\PARTS.TXT", "DATA\\PARTS"},
      {"..\\PROD", "..\\PROD.TXT", ""},
      {"", ".TXT", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.database_name);
    EXPECT_EQ(DataFileName(c.database_name), c.data_file);
    DerivedFileNames names = DerivedFileNamesOf(c.database_name);
    EXPECT_EQ(names.records, std::string(c.base) + ".dat");
    EXPECT_EQ(names.primary_index, std::string(c.base) + ".idx");
    EXPECT_EQ(names.secondary_index, std::string(c.base) + ".inx");
    // The one value a build works out gives the same names.
    DerivedSetNames set = DerivedSetNamesOf(c.database_name);
    EXPECT_EQ(set.database_name, c.database_name);
    EXPECT_EQ(set.data_file, c.data_file);
    EXPECT_EQ(set.base, c.base);
    EXPECT_EQ(set.targets.records, names.records);
    EXPECT_EQ(set.targets.primary_index, names.primary_index);
    EXPECT_EQ(set.targets.secondary_index, names.secondary_index);
  }
}

}  // namespace
}  // namespace tovmu
