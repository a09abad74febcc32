// The pass's loop and the refusals' words. The loop keeps its work per line to the read, one
// call of the caller's callback and the record maker; everything per piece goes to the sink.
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

PassResult RunRecordPass(TextInputFile& data, DerivedRecords& records, RecordSink& sink,
                         const LineCallback& line_read) {
  RecordPieces pieces;
  pieces.records.reserve(kRecordPieceBytes + kRecordLength);
  std::string line;
  int line_number = 0;
  auto tell = [&line_read](int lines) {
    if (line_read) {
      line_read(lines);
    }
  };
  tell(0);
  while (!data.at_end()) {
    // Refused before the line is read: a number past the limit would wrap in the index.
    if (line_number == kMaxDataLines) {
      return PassResult::Ended(PassOutcome::kTooManyLines, line_number);
    }
    ++line_number;
    FileStatus read = data.read_line(line);
    if (!read.ok()) {
      return PassResult::Failed(std::move(read), error_location::kReadDataFile, line_number - 1);
    }
    tell(line_number);
    records.add_line(line, line_number, pieces.records, pieces.primary_index,
                     pieces.secondary_index);
    if (pieces.records.size() >= kRecordPieceBytes) {
      FileStatus taken = sink.take(pieces);
      if (!taken.ok()) {
        return PassResult::Failed(std::move(taken), error_location::kWriteDerivedFiles,
                                  line_number);
      }
      pieces.records.clear();
      pieces.primary_index.clear();
      pieces.secondary_index.clear();
    }
  }
  FileStatus taken = sink.take(pieces);
  if (!taken.ok()) {
    return PassResult::Failed(std::move(taken), error_location::kWriteDerivedFiles, line_number);
  }
  return PassResult::Ended(PassOutcome::kDone, line_number);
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
