// The data-file load against a small model of the line-end rule, over many generated files:
// every line-end form alone and mixed, lines of any byte, long lines that cross the read's
// pieces, a DOS end-of-file mark with text after it, files with and without a last line end,
// and files around the editor's last line, whose further lines are held aside. Each file is
// loaded into the array the previous load left as well as into a fresh one.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "doorfiles/data_file_lines.h"
#include "harness/headless_machine.h"
#include "harness/model_lines.h"
#include "harness/scratch_directory.h"
#include "support/line_array.h"

namespace tovmu {
namespace {

using testing::HeadlessMachine;
using testing::ModelLines;
using testing::ScratchDirectory;

class FileMaker {
 public:
  explicit FileMaker(unsigned seed) : random_(seed) {}

  // A file of `lines` lines (before any end-of-file mark) in the shape the seed picks.
  std::string make(int lines) {
    static const char* const kEnds[] = {"\r\n", "\n", "\r"};
    const int style = pick(0, 3);  // one of the three ends throughout, or any mix
    const bool short_lines = lines > 1000;
    std::string text;
    for (int k = 1; k <= lines; ++k) {
      text += line(short_lines);
      if (k < lines || pick(0, 1) == 0) {
        text += kEnds[style < 3 ? style : pick(0, 2)];
      }
    }
    if (pick(0, 6) == 0) {
      std::size_t at = static_cast<std::size_t>(pick(0, static_cast<int>(text.size())));
      std::string mark(1, '\x1a');
      mark += line(true);
      mark += "\r\nafter the mark\n";
      text.insert(at, mark);
    }
    return text;
  }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Any byte but the line ends and the end-of-file mark; now and then one long enough to
  // cross the pieces the file is read in.
  std::string line(bool short_line) {
    const int kind = pick(0, 99);
    int length = kind < 20                 ? 0
                 : kind < 97 || short_line ? pick(1, short_line ? 12 : 100)
                                           : pick(1000, 400000);
    std::string text;
    for (int k = 0; k < length; ++k) {
      char c;
      do {
        c = static_cast<char>(pick(0, 255));
      } while (c == '\r' || c == '\n' || c == '\x1a');
      text += c;
    }
    return text;
  }

  std::mt19937 random_;
};

void ExpectLoadedAsTheModel(const std::string& bytes, LineArray& lines, const char* what) {
  ScratchDirectory dir;
  dir.write("DATA.TXT", bytes);
  HeadlessMachine machine;
  const std::vector<std::string> model = ModelLines(bytes);
  const int count = static_cast<int>(model.size());
  LoadResult result = LoadDataFile(machine.machine(), "DATA.TXT", lines);
  ASSERT_EQ(result.outcome, LoadOutcome::kLoaded) << what;
  ASSERT_EQ(result.line_count, count) << what;
  ASSERT_EQ(lines.capacity(), std::min(count + kSpareLines, kMaxEditorLine)) << what;
  for (int k = 1; k <= lines.capacity(); ++k) {
    const std::string& expected = k <= count ? model[static_cast<std::size_t>(k - 1)] : "";
    ASSERT_EQ(lines[k], expected) << what << ", line " << k;
    ASSERT_LE(lines[k].capacity(), 2 * lines[k].size() + 256) << what << ", line " << k;
  }
  std::string past;
  for (int k = kMaxEditorLine + 1; k <= count; ++k) {
    past += model[static_cast<std::size_t>(k - 1)] + "\n";
  }
  EXPECT_EQ(result.past_editor.count, std::max(0, count - kMaxEditorLine)) << what;
  EXPECT_EQ(result.past_editor.text, past) << what;
}

TEST(DataFileLoadModelTest, ManyGeneratedFilesLoadAsTheModelSplitsThem) {
  LineArray reused;
  for (unsigned seed = 1; seed <= 300; ++seed) {
    FileMaker maker(seed);
    const std::string bytes = maker.make(static_cast<int>(seed % 60));
    const std::string what = std::string("seed ") + std::to_string(seed);
    ExpectLoadedAsTheModel(bytes, reused, what.c_str());
    LineArray fresh;
    ExpectLoadedAsTheModel(bytes, fresh, what.c_str());
    if (::testing::Test::HasFatalFailure()) {
      return;
    }
  }
}

// Around the editor's last line, and far past it so that the lines held aside cross pieces.
TEST(DataFileLoadModelTest, FilesAroundAndPastTheEditorsLastLine) {
  LineArray reused;
  const int kCounts[] = {kMaxEditorLine - kSpareLines - 1,
                         kMaxEditorLine - kSpareLines,
                         kMaxEditorLine - 1,
                         kMaxEditorLine,
                         kMaxEditorLine + 1,
                         kMaxEditorLine + 2,
                         3 * kMaxEditorLine};
  unsigned seed = 1000;
  for (int count : kCounts) {
    FileMaker maker(++seed);
    const std::string bytes = maker.make(count);
    const std::string what = std::to_string(count) + " lines, seed " + std::to_string(seed);
    ExpectLoadedAsTheModel(bytes, reused, what.c_str());
    if (::testing::Test::HasFatalFailure()) {
      return;
    }
  }
}

// A CR LF, a lone CR or a lone LF at every place around the ends of the first pieces read
// (256 KiB), in the lines kept and in those held aside.
TEST(DataFileLoadModelTest, LineEndsAtEveryPlaceAroundAPieceEnd) {
  LineArray reused;
  constexpr std::size_t kPiece = 256 * 1024;
  for (const char* end : {"\r\n", "\r", "\n"}) {
    for (std::size_t piece_end : {kPiece, 2 * kPiece}) {
      for (std::size_t at = piece_end - 3; at <= piece_end + 1; ++at) {
        // Twelve bytes a line: the first piece ends among the lines kept, the second among
        // those held aside.
        std::string bytes;
        for (int k = 1; bytes.size() + 12 < at; ++k) {
          bytes += (k % 2 ? "abcdefghij\r\n" : "klmnopqrstu\n");
        }
        bytes.resize(at, 'x');
        bytes += end;
        bytes += "the line after\r\nand the last";
        const std::string what =
            ::testing::PrintToString(std::string(end)) + " at " + std::to_string(at);
        ExpectLoadedAsTheModel(bytes, reused, what.c_str());
        if (::testing::Test::HasFatalFailure()) {
          return;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tovmu
