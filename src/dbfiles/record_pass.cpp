// The pass's loop and the refusals' words. The loop keeps its work per line to the read (a view
// into the text input's piece) and the record maker writing into its pieces; the caller's
// callback and the sink are called per piece.
#include "dbfiles/record_pass.h"

#include "shell/error_location.h"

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
  std::string_view line;
  while (!data.at_end()) {
    // Refused before the line is read: a number past the limit would wrap in the index.
    if (lines == kMaxDataLines) {
      return PassResult::Ended(PassOutcome::kTooManyLines, lines);
    }
    FileStatus read = data.read_line_view(line);
    if (!read.ok()) {
      return PassResult::Failed(std::move(read), error_location::kReadDataFile, lines);
    }
    records.add_line(line, ++lines);
    if (records.piece_full()) {
      FileStatus taken = sink.take(records.pieces());
      if (!taken.ok()) {
        return PassResult::Failed(std::move(taken), error_location::kWriteDerivedFiles, lines);
      }
      records.start_piece();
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
