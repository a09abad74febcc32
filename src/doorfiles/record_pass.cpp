// The pass's loop and the refusals' words. The loop keeps its work per line to the record maker
// writing into its pieces: the lines come as views into the text input's piece, a batch at a
// time; the caller's callback and the sink are called per piece.
#include "doorfiles/record_pass.h"

#include <array>

#include "files/error_location.h"

namespace tovmu {

PassResult OpenDataFile(TextInputFile& data, const std::string& data_file) {
  FileStatus opened = data.open(data_file);
  if (opened.error == error_number::kFileNotFound) {
    return PassResult::Ended(PassOutcome::kDataFileMissing);
  }
  if (!opened.ok()) {
    return PassResult::Failed(std::move(opened), error_location::kOpenDataFile);
  }
  return {};
}

namespace {

// Lines taken from the text input at a time: enough that the call per batch does not show.
constexpr std::size_t kLineBatch = 128;

// The callback as the data file's step for the length of a pass, given back on every way out
// (the step refers to the pass's count, which goes with the pass).
class PassStep {
 public:
  PassStep(TextInputFile& data, const LineCallback& line_read, const int& lines) : data_(data) {
    if (line_read) {
      data_.set_step([&line_read, &lines] { line_read(lines); });
    }
  }
  ~PassStep() { data_.set_step(nullptr); }
  PassStep(const PassStep&) = delete;
  PassStep& operator=(const PassStep&) = delete;

 private:
  TextInputFile& data_;
};

}  // namespace

PassResult RunRecordPass(TextInputFile& data, DerivedRecords& records, RecordSink& sink,
                         const LineCallback& line_read) {
  int lines = 0;  // whole lines read and made into records
  PassStep step(data, line_read, lines);
  records.start_piece();
  // The lines that lie whole in the text input's piece come a batch at a time; the one that
  // does not (it runs on into the next piece) is read alone, which reads the next piece too.
  std::array<std::string_view, kLineBatch> batch;
  std::string_view line;
  for (;;) {
    std::size_t taken = data.take_whole_lines(batch);
    if (taken == 0) {
      if (data.at_end()) {
        break;
      }
      if (lines == kMaxDataLines) {
        return PassResult::Ended(PassOutcome::kTooManyLines, lines);
      }
      FileStatus read = data.read_line_view(line);
      if (!read.ok()) {
        return PassResult::Failed(std::move(read), error_location::kReadDataFile, lines);
      }
      batch[0] = line;
      taken = 1;
    }
    for (std::size_t k = 0; k < taken; ++k) {
      // Refused once a line past the limit is there: its number would wrap in the index.
      if (lines == kMaxDataLines) {
        return PassResult::Ended(PassOutcome::kTooManyLines, lines);
      }
      records.add_line(batch[k], ++lines);
      if (records.piece_full()) {
        FileStatus taken_by_sink = sink.take(records.pieces());
        if (!taken_by_sink.ok()) {
          return PassResult::Failed(std::move(taken_by_sink), error_location::kWriteDerivedFiles,
                                    lines);
        }
        records.start_piece();
      }
    }
  }
  FileStatus taken = sink.take(records.pieces());
  if (!taken.ok()) {
    return PassResult::Failed(std::move(taken), error_location::kWriteDerivedFiles, lines);
  }
  return PassResult::Ended(PassOutcome::kDone, lines);
}

std::string PassRefusal(const PassResult& result, std::string_view data_file, RefusalForm form) {
  const bool sentence = form == RefusalForm::kSentence;
  std::string file(data_file);
  std::string words;
  switch (result.outcome) {
    case PassOutcome::kDataFileMissing:
      words = (sentence ? "The data file " : "the data file ") + file + " does not exist";
      break;
    case PassOutcome::kTooManyLines:
      words = file + " has more than " + std::to_string(kMaxDataLines) +
              " lines, the most an index can hold";
      break;
    case PassOutcome::kFailed:
      words = result.status.cause;
      break;
    case PassOutcome::kDone:
      return {};
  }
  return sentence ? words + "." : words;
}

}  // namespace tovmu
