// The pass over a data file that the build and --check share: the sink gets the records the
// record maker gives, in pieces of the agreed size, the callback the count before each piece of
// the data file; the limit, a failing read and a failing sink end it with what happened; the
// refusals' words.
#include "doorfiles/record_pass.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/error_location.h"
#include "harness/product_entry.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::ScratchDirectory;

// Keeps every piece it is given; fails at piece `fail_at` (from 1) when that is not 0.
class KeepingSink final : public RecordSink {
 public:
  explicit KeepingSink(int fail_at = 0) : fail_at_(fail_at) {}
  FileStatus take(const RecordPieces& pieces) override {
    if (++pieces_ == fail_at_) {
      return FileStatus::Failure(error_number::kDiskFull, "cannot write PROD.dat: disk full");
    }
    sizes.push_back(pieces.records.size());
    all.records += pieces.records;
    all.primary_index += pieces.primary_index;
    all.secondary_index += pieces.secondary_index;
    return FileStatus::Ok();
  }
  struct {
    std::string records, primary_index, secondary_index;
  } all;
  std::vector<std::size_t> sizes;

 private:
  int fail_at_;
  int pieces_ = 0;
};

std::string Lines(int count) {
  std::string data;
  for (int i = 1; i <= count; ++i) {
    data += "key" + std::to_string(i / 10) + "abc\r\n";
  }
  return data;
}

PassResult Pass(const std::string& data_bytes, RecordSink& sink,
                std::vector<int>* counts = nullptr) {
  ScratchDirectory dir;
  dir.write("PROD.TXT", data_bytes);
  TextInputFile data;
  PassResult opened = OpenDataFile(data, "PROD.TXT");
  EXPECT_TRUE(opened.done()) << opened.status.cause;
  DerivedRecords records(testing::ProductEntry());
  return RunRecordPass(data, records, sink, [counts](int lines) {
    if (counts != nullptr) {
      counts->push_back(lines);
    }
  });
}

TEST(RecordPassTest, TheSinkGetsTheRecordMakersBytesInPiecesOfTheAgreedSize) {
  constexpr int kLines = 2000;  // 160,000 bytes of records: three pieces
  KeepingSink sink;
  PassResult pass = Pass(Lines(kLines), sink);
  ASSERT_TRUE(pass.done()) << pass.status.cause;
  EXPECT_EQ(pass.lines, kLines);

  std::string records, primary_index, secondary_index;
  DerivedRecords maker(testing::ProductEntry());
  for (int i = 1; i <= kLines; ++i) {
    maker.add_line("key" + std::to_string(i / 10) + "abc", i);
    records += maker.pieces().records;
    primary_index += maker.pieces().primary_index;
    secondary_index += maker.pieces().secondary_index;
    maker.start_piece();
  }
  EXPECT_EQ(sink.all.records, records);
  EXPECT_EQ(sink.all.primary_index, primary_index);
  EXPECT_EQ(sink.all.secondary_index, secondary_index);
  ASSERT_EQ(sink.sizes.size(), 3u);
  for (std::size_t i = 0; i + 1 < sink.sizes.size(); ++i) {
    EXPECT_GE(sink.sizes[i], kRecordPieceBytes);
    EXPECT_LT(sink.sizes[i], kRecordPieceBytes + kRecordLength);
  }
}

// The callback comes before each 64 KiB piece of the data file is read, with the whole lines
// read so far, and not per line; a line longer than a piece gives the same count again.
TEST(RecordPassTest, TheCallbackGetsTheCountBeforeEachPieceOfTheDataFile) {
  struct Case {
    const char* what;
    std::string data;
    std::vector<int> counts;
  };
  std::string lines_of_128;  // 512 lines to a piece
  for (int i = 0; i < 2000; ++i) {
    lines_of_128 += std::string(126, static_cast<char>('a' + i % 26)) + "\r\n";
  }
  const Case kCases[] = {
      {"2000 lines of 128 bytes, 512 to a piece", lines_of_128, {0, 512, 1024, 1536, 2000}},
      // The last read is of line 3, which runs to the end of the file.
      {"a line of four pieces", "ab\r\n" + std::string(200000, 'x') + "\r\ncd", {0, 1, 1, 1, 2}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    KeepingSink sink;
    std::vector<int> counts;
    PassResult pass = Pass(c.data, sink, &counts);
    ASSERT_TRUE(pass.done()) << pass.status.cause;
    EXPECT_EQ(counts, c.counts);
  }
}

TEST(RecordPassTest, AnEmptyDataFileGivesOneEmptyPieceAndACallAtTheStart) {
  KeepingSink sink;
  std::vector<int> counts;
  PassResult pass = Pass("", sink, &counts);
  ASSERT_TRUE(pass.done());
  EXPECT_EQ(pass.lines, 0);
  EXPECT_EQ(sink.sizes, std::vector<std::size_t>{0});
  EXPECT_EQ(counts, std::vector<int>{0});
}

TEST(RecordPassTest, TheLimitAFailedReadAndAFailedSinkEndThePass) {
  struct Case {
    const char* what;
    std::string data;
    int sink_fails_at;
    PassOutcome outcome;
    int location;
    int lines;
    const char* cause_part;
  };
  const Case kCases[] = {
      {"one line past the limit", std::string(kMaxDataLines + 1, '\n'), 0,
       PassOutcome::kTooManyLines, error_location::kNone, kMaxDataLines, ""},
      {"exactly the limit", std::string(kMaxDataLines, '\n'), 0, PassOutcome::kDone,
       error_location::kNone, kMaxDataLines, ""},
      {"a line too long to read", "abc\r\n" + std::string(kMaxLineBytes + 1, 'x'), 0,
       PassOutcome::kFailed, error_location::kReadDataFile, 1, "PROD.TXT, line 2"},
      // A piece is handed over once it holds 65,536 bytes of records: 820 lines of 80.
      {"the sink fails at its second piece", Lines(2000), 2, PassOutcome::kFailed,
       error_location::kWriteDerivedFiles, 1640, "disk full"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    KeepingSink sink(c.sink_fails_at);
    PassResult pass = Pass(c.data, sink);
    EXPECT_EQ(pass.outcome, c.outcome);
    EXPECT_EQ(pass.location, c.location);
    EXPECT_EQ(pass.lines, c.lines);
    EXPECT_NE(pass.status.cause.find(c.cause_part), std::string::npos) << pass.status.cause;
  }
}

TEST(RecordPassTest, OpeningTellsAMissingDataFileFromOneThatCannotBeRead) {
  ScratchDirectory dir;
  TextInputFile data;
  EXPECT_EQ(OpenDataFile(data, "PROD.TXT").outcome, PassOutcome::kDataFileMissing);
  std::filesystem::create_directory("PROD.TXT");
  PassResult opened = OpenDataFile(data, "PROD.TXT");
  EXPECT_EQ(opened.outcome, PassOutcome::kFailed);
  EXPECT_EQ(opened.location, error_location::kOpenDataFile);
  EXPECT_NE(opened.status.cause.find("PROD.TXT"), std::string::npos) << opened.status.cause;
}

// The words every caller uses: the batch modes as they stand, the screens as a sentence.
TEST(RecordPassTest, RefusalsAreWordedOnceForEveryCaller) {
  PassResult missing = PassResult::Ended(PassOutcome::kDataFileMissing);
  PassResult too_many = PassResult::Ended(PassOutcome::kTooManyLines);
  PassResult failed = PassResult::Failed(
      FileStatus::Failure(error_number::kDeviceIo, "cannot read PROD.TXT: I/O error"), 33);
  EXPECT_EQ(PassRefusal(missing, "PROD.TXT"), "the data file PROD.TXT does not exist");
  EXPECT_EQ(PassRefusal(too_many, "PROD.TXT"),
            "PROD.TXT has more than 32767 lines, the most an index can hold");
  EXPECT_EQ(PassRefusal(failed, "PROD.TXT"), "cannot read PROD.TXT: I/O error");
  EXPECT_EQ(PassRefusal(missing, "PROD.TXT", RefusalForm::kSentence),
            "The data file PROD.TXT does not exist.");
  EXPECT_EQ(PassRefusal(too_many, "prod.txt", RefusalForm::kSentence),
            "prod.txt has more than 32767 lines, the most an index can hold.")
      << "a file's name is never changed";
  EXPECT_EQ(PassRefusal(PassResult{}, "PROD.TXT"), "") << "a pass that got through";
}

}  // namespace
}  // namespace tovmu
