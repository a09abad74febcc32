#include "files/text_input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::ScratchDirectory;

// Every line of the file, read the way the index builder reads a data file.
std::vector<std::string> AllLines(TextInputFile& file) {
  std::vector<std::string> lines;
  std::string line;
  while (!file.at_end()) {
    FileStatus status = file.read_line(line);
    EXPECT_TRUE(status.ok()) << status.cause;
    lines.push_back(line);
  }
  return lines;
}

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
  int line_ends;
};

const LineCase kLineCases[] = {
    {"CR LF", "one\r\ntwo\r\n", {"one", "two"}, 2},
    {"lone CR", "one\rtwo\r", {"one", "two"}, 2},
    {"lone LF", "one\ntwo\n", {"one", "two"}, 2},
    {"mixed", "a\r\nb\nc\rd\r\n", {"a", "b", "c", "d"}, 4},
    {"no final line end", "one\r\ntwo", {"one", "two"}, 1},
    {"empty file", "", {}, 0},
    {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}, 3},
    {"LF then CR is two line ends", "a\n\rb", {"a", "", "b"}, 2},
    {"bytes of code page 437 and quotes stay",
     "Caf\x82 \"\x9C"
     "5\"\r\n",
     {"Caf\x82 \"\x9C"
      "5\""},
     1},
    {"DOS end-of-file mark after the last line", "one\r\ntwo\r\n\x1a", {"one", "two"}, 2},
    {"nothing after the mark is read", "one\r\n\x1atwo\r\n", {"one"}, 1},
    {"a mark inside a line ends it",
     "on\x1a"
     "e\r\n",
     {"on"},
     0},
};

TEST(TextInputFileTest, EachLineEndFormEndsOneLine) {
  ScratchDirectory dir;
  for (const LineCase& c : kLineCases) {
    dir.write("lines.txt", c.bytes);
    TextInputFile file;
    ASSERT_TRUE(file.open("lines.txt").ok());
    EXPECT_EQ(file.length(), c.bytes.size()) << c.name;
    EXPECT_EQ(AllLines(file), c.lines) << c.name;
    EXPECT_EQ(file.lines_passed(), c.line_ends) << c.name;
    std::string line;
    EXPECT_EQ(file.read_line(line).error, error_number::kInputPastEnd) << c.name;
  }
}

TEST(TextInputFileTest, EndOfFileMarkInALaterPieceEndsTheText) {
  ScratchDirectory dir;
  const std::string line(999, 'x');
  std::string text;
  for (int k = 0; k < 200; ++k) {
    text += line + "\r\n";
  }
  dir.write("big.txt", text + "\x1a" + text);
  TextInputFile file;
  ASSERT_TRUE(file.open("big.txt").ok());
  EXPECT_EQ(AllLines(file).size(), 200u);
}

// The pieces the file is read in must not show: a line or a CR LF pair split between two
// pieces reads as if it were whole.
TEST(TextInputFileTest, LinesAndLineEndsAcrossPieceBoundaries) {
  ScratchDirectory dir;
  const std::size_t kPiece = 64 * 1024;
  std::string first(kPiece - 1, 'a');    // its CR is the last byte of the first piece
  std::string second(kPiece + 10, 'b');  // longer than a piece
  dir.write("long.txt", first + "\r\n" + second + "\r\nend");
  TextInputFile file;
  ASSERT_TRUE(file.open("long.txt").ok());
  EXPECT_EQ(AllLines(file), (std::vector<std::string>{first, second, "end"}));
  EXPECT_EQ(file.lines_passed(), 2);

  // Lone CRs over more than a piece, then one LF: the search for the LF must not skip lines.
  std::string bytes;
  std::vector<std::string> expected;
  for (int i = 0; i < 1000; ++i) {
    expected.push_back(std::to_string(i) + std::string(100, 'c'));
    bytes += expected.back() + "\r";
  }
  bytes += "tail\nend";
  expected.push_back("tail");
  expected.push_back("end");
  dir.write("cr.txt", bytes);
  TextInputFile cr;
  ASSERT_TRUE(cr.open("cr.txt").ok());
  EXPECT_EQ(AllLines(cr), expected);
}

// Every line of the file taken in batches of `batch`, a line that does not lie whole in a
// piece read alone, as the index build and --check read a data file.
std::vector<std::string> AllLinesInBatches(TextInputFile& file, std::size_t batch) {
  std::vector<std::string> lines;
  std::vector<std::string_view> views(batch);
  for (;;) {
    std::size_t taken = file.take_whole_lines(views);
    if (taken == 0) {
      if (file.at_end()) {
        break;
      }
      std::string_view line;
      FileStatus status = file.read_line_view(line);
      EXPECT_TRUE(status.ok()) << status.cause;
      lines.emplace_back(line);
    }
    for (std::size_t k = 0; k < taken; ++k) {
      lines.emplace_back(views[k]);
    }
  }
  return lines;
}

// Batches give what read_line gives, line for line and in the count of line ends: the line-end
// forms one by one, and generated files whose CR LF pairs, lone CRs and long lines fall on the
// pieces' edges, with now and then a mark.
TEST(TextInputFileTest, LinesTakenInBatchesAreTheLinesReadOneByOne) {
  ScratchDirectory dir;
  for (const LineCase& c : kLineCases) {
    dir.write("lines.txt", c.bytes);
    TextInputFile file;
    ASSERT_TRUE(file.open("lines.txt").ok());
    EXPECT_EQ(AllLinesInBatches(file, 3), c.lines) << c.name;
    EXPECT_EQ(file.lines_passed(), c.line_ends) << c.name;
  }
  std::mt19937 random(31);
  const char* kEnds[] = {"\r\n", "\r", "\n", "\n\r"};
  const std::size_t kPiece = 64 * 1024;
  for (int round = 0; round < 12; ++round) {
    std::string text;
    while (text.size() < 3 * kPiece) {
      text += std::string(random() % 9 == 0 ? random() % 70000 : random() % 90, 'q');
      text += kEnds[random() % 4];
    }
    for (std::size_t at = kPiece - 1; at + 1 < text.size(); at += kPiece) {
      text[at] = '\r';
      text[at + 1] = round % 2 == 0 ? '\n' : 'q';
    }
    if (round % 3 == 0) {
      text[random() % text.size()] = '\x1a';
    }
    dir.write("gen.txt", text);
    TextInputFile one_by_one, in_batches;
    ASSERT_TRUE(one_by_one.open("gen.txt").ok());
    ASSERT_TRUE(in_batches.open("gen.txt").ok());
    std::vector<std::string> expected = AllLines(one_by_one);
    EXPECT_EQ(AllLinesInBatches(in_batches, 1 + random() % 200), expected) << "round " << round;
    EXPECT_EQ(in_batches.lines_passed(), one_by_one.lines_passed()) << "round " << round;
  }
}

TEST(TextInputFileTest, OpenFindsTheFileIgnoringCaseAndReportsAMissingOne) {
  ScratchDirectory dir;
  dir.write("Hardware.txt", "x\r\n");
  TextInputFile file;
  ASSERT_TRUE(file.open("HARDWARE.TXT").ok());
  EXPECT_EQ(file.path(), "Hardware.txt");
  EXPECT_EQ(AllLines(file), std::vector<std::string>{"x"});

  TextInputFile missing;
  FileStatus status = missing.open("MODEMS.TXT");
  EXPECT_EQ(status.error, error_number::kFileNotFound);
  EXPECT_NE(status.cause.find("MODEMS.TXT"), std::string::npos) << status.cause;
  EXPECT_FALSE(missing.is_open());

  TextInputFile directory;
  EXPECT_NE(directory.open(".").error, 0);

  // A pipe nobody writes to would block the open for ever; it is refused, and not as missing.
  ASSERT_EQ(::mkfifo("pipe.txt", 0644), 0);
  TextInputFile pipe;
  FileStatus refused = pipe.open("pipe.txt");
  EXPECT_NE(refused.error, 0);
  EXPECT_NE(refused.error, error_number::kFileNotFound);
  EXPECT_NE(refused.cause.find("pipe.txt"), std::string::npos) << refused.cause;
  EXPECT_FALSE(pipe.is_open());
}

// A device has no end: /dev/zero gave endless zero bytes, /dev/null looks empty. Neither is a
// data file, reached directly or through a link.
TEST(TextInputFileTest, DevicesAreRefusedAsNotRegularFiles) {
  ScratchDirectory dir;
  std::filesystem::create_symlink("/dev/zero", "DATA.TXT");
  for (const char* name : {"/dev/zero", "/dev/null", "DATA.TXT"}) {
    TextInputFile file;
    FileStatus status = file.open(name);
    EXPECT_EQ(status.error, error_number::kPathFileAccess) << name << ": " << status.cause;
    EXPECT_NE(status.cause.find("not a regular file"), std::string::npos) << status.cause;
    EXPECT_NE(status.cause.find(name), std::string::npos) << status.cause;
    EXPECT_FALSE(file.is_open()) << name;
  }
}

// At the limit a line is read; one byte more and it is refused with the file and the line, and
// the file counts as ended so a loop that reads to the end stops. Items have the same limit.
TEST(TextInputFileTest, LineLongerThanTheLimitIsRefusedWithItsNumber) {
  ScratchDirectory dir;
  const std::string longest(kMaxLineBytes, 'a');
  dir.write("long.txt", "first\r\n" + longest + "\r\n" + longest + "b\r\nlast\r\n");
  TextInputFile file;
  ASSERT_TRUE(file.open("long.txt").ok());
  std::string line;
  ASSERT_TRUE(file.read_line(line).ok());
  ASSERT_TRUE(file.read_line(line).ok());
  EXPECT_TRUE(line == longest);
  FileStatus status = file.read_line(line);
  EXPECT_EQ(status.error, error_number::kLineTooLong);
  EXPECT_NE(status.cause.find("long.txt, line 3: longer than 1048576 bytes"), std::string::npos)
      << status.cause;
  EXPECT_TRUE(file.at_end());

  dir.write("item.txt", " 3 \r\n" + longest + "b\r\n");
  TextInputFile items;
  ASSERT_TRUE(items.open("item.txt").ok());
  int value = 0;
  ASSERT_TRUE(items.read_integer_item(value).ok());
  std::string text;
  status = items.read_text_item(text);
  EXPECT_EQ(status.error, error_number::kLineTooLong);
  EXPECT_NE(status.cause.find("item.txt, line 2"), std::string::npos) << status.cause;
}

// The step runs before every piece is read, so a quit key is noticed inside a long line.
TEST(TextInputFileTest, StepRunsWhileALongLineIsRead) {
  ScratchDirectory dir;
  dir.write("long.txt", std::string(kMaxLineBytes, 'a'));
  TextInputFile file;
  ASSERT_TRUE(file.open("long.txt").ok());
  int steps = 0;
  struct Stop {};
  file.set_step([&steps] {
    if (++steps == 5) {
      throw Stop{};
    }
  });
  std::string line;
  EXPECT_THROW(file.read_line(line), Stop);
  EXPECT_EQ(steps, 5);
  EXPECT_LT(line.size(), kMaxLineBytes);
}

// A read: an integer item, a text item or a whole line, with what it gives.
struct Read {
  enum Kind { kInteger, kText, kLine } kind;
  std::string text;  // the value expected, as text for integers too
  int line = 0;      // the line the item stood on (items only)
  bool ended_line = false;
};

struct ItemCase {
  const char* name;
  std::string bytes;
  std::vector<Read> reads;
};

const ItemCase kItemCases[] = {
    {"count line", " 3 \r\n", {{Read::kInteger, "3", 1, true}}},
    {"widths as written",
     " 20 , 50 , 9  \r\n",
     {{Read::kInteger, "20", 1, false},
      {Read::kInteger, "50", 1, false},
      {Read::kInteger, "9", 1, true}}},
    {"widths by hand",
     "20,50,9",
     {{Read::kInteger, "20", 1, false},
      {Read::kInteger, "50", 1, false},
      {Read::kInteger, "9", 1, true}}},
    {"signs", "-12 +5\r\n", {{Read::kInteger, "-12", 1, false}, {Read::kInteger, "5", 1, true}}},
    {"line ends skipped before an item", "\r\n\n  7\r\n", {{Read::kInteger, "7", 3, true}}},
    {"text item loses leading blanks, keeps the rest",
     "  Item name / Desc  \r\n",
     {{Read::kText, "Item name / Desc  ", 1, true}}},
    {"a comma ends a text item",
     "Make, Model\r\n",
     {{Read::kText, "Make", 1, false}, {Read::kText, "Model", 1, true}}},
    {"a quote is an ordinary character",
     "\"Quoted, text\"\r\n",
     {{Read::kText, "\"Quoted", 1, false}, {Read::kText, "text\"", 1, true}}},
    {"an empty item line gives the next line's text",
     "\r\nNext\r\n",
     {{Read::kText, "Next", 2, true}}},
    {"the item takes its line end",
     " 2 \r\nManufacturer\r\n\r\n",
     {{Read::kInteger, "2", 1, true}, {Read::kLine, "Manufacturer"}, {Read::kLine, ""}}},
    {"a whole line after a comma",
     "3,rest of it\r\n",
     {{Read::kInteger, "3", 1, false}, {Read::kLine, "rest of it"}}},
};

TEST(TextInputFileTest, ItemsAndLines) {
  ScratchDirectory dir;
  for (const ItemCase& c : kItemCases) {
    dir.write("items.txt", c.bytes);
    TextInputFile file;
    ASSERT_TRUE(file.open("items.txt").ok());
    for (const Read& read : c.reads) {
      std::string text;
      FileStatus status;
      if (read.kind == Read::kInteger) {
        int value = 0;
        status = file.read_integer_item(value);
        text = std::to_string(value);
      } else if (read.kind == Read::kText) {
        status = file.read_text_item(text);
      } else {
        status = file.read_line(text);
      }
      ASSERT_TRUE(status.ok()) << c.name << ": " << status.cause;
      EXPECT_EQ(text, read.text) << c.name;
      if (read.kind != Read::kLine) {
        EXPECT_EQ(file.item_line(), read.line) << c.name << ", item " << read.text;
        EXPECT_EQ(file.item_ended_line(), read.ended_line) << c.name << ", item " << read.text;
      }
    }
  }
}

struct RefusedIntegerCase {
  std::string bytes;
  int error;
};

const RefusedIntegerCase kRefusedIntegers[] = {
    {"abc\r\n", error_number::kBadFileContent},
    {"12x\r\n", error_number::kBadFileContent},
    {"40000\r\n", error_number::kBadFileContent},
    {"-32769", error_number::kBadFileContent},
    {"-\r\n", error_number::kBadFileContent},
    {",5\r\n", error_number::kBadFileContent},
    {"", error_number::kInputPastEnd},
    {" \r\n \r\n", error_number::kInputPastEnd},
};

TEST(TextInputFileTest, IntegerItemRefusesWhatIsNotAWholeNumber) {
  ScratchDirectory dir;
  for (const RefusedIntegerCase& c : kRefusedIntegers) {
    dir.write("n.txt", c.bytes);
    TextInputFile file;
    ASSERT_TRUE(file.open("n.txt").ok());
    int value = 0;
    FileStatus status = file.read_integer_item(value);
    EXPECT_EQ(status.error, c.error) << "\"" << c.bytes << "\": " << status.cause;
    EXPECT_NE(status.cause.find("n.txt"), std::string::npos) << status.cause;
  }
}

TEST(TextInputFileTest, IntegerItemTakesTheLimitsOfTheRange) {
  ScratchDirectory dir;
  dir.write("n.txt", "-32768,32767");
  TextInputFile file;
  ASSERT_TRUE(file.open("n.txt").ok());
  int low = 0;
  int high = 0;
  ASSERT_TRUE(file.read_integer_item(low).ok());
  ASSERT_TRUE(file.read_integer_item(high).ok());
  EXPECT_EQ(low, -32768);
  EXPECT_EQ(high, 32767);
}

TEST(TextInputFileTest, MovedFileGoesOnWhereItStood) {
  ScratchDirectory dir;
  dir.write("m.txt", "one\r\ntwo\r\n");
  TextInputFile first;
  ASSERT_TRUE(first.open("m.txt").ok());
  std::string line;
  ASSERT_TRUE(first.read_line(line).ok());
  TextInputFile second = std::move(first);
  // The moved-from file is what this test looks at.
  EXPECT_FALSE(first.is_open());  // NOLINT(bugprone-use-after-move)
  ASSERT_TRUE(second.read_line(line).ok());
  EXPECT_EQ(line, "two");
  EXPECT_TRUE(second.at_end());
}

}  // namespace
}  // namespace tovmu
