// One pass over a database's data file, the loop that the index build and --check share: the
// lines read in order, refused past the line limit, each turned into its records
// (DerivedRecords), the records handed to a sink a piece at a time (RecordPieces). The build's sink
// writes the replacement files (derived_build.h), the check's compares them with the files on disk
// (app/batch_check.h). Also the words for the two refusals a data file can meet, which every
// caller uses.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doorfiles/derived_files.h"
#include "files/file_error.h"
#include "files/text_input_file.h"

namespace tovmu {

enum class PassOutcome {
  kDone,             // every line was read and its records given to the sink
  kDataFileMissing,  // the data file does not exist
  kTooManyLines,     // the data file has more than kMaxDataLines lines
  kFailed,           // a file service failed: status and location say which and why
};

struct PassResult {
  PassOutcome outcome = PassOutcome::kDone;
  FileStatus status;  // kFailed: the failure
  int location = 0;   // kFailed: the step that failed (files/error_location.h)
  int lines = 0;      // data lines read
  // kDone: what the operator should hear of a build that succeeded (a derived file not given
  // to the owner of its old file, a copy of an old file that could not be removed); each a
  // sentence without its full stop.
  std::vector<std::string> notes;
  // kDone: copies of the old files stay beside the set (one of the notes says which); the next
  // run removes them, and a batch run counts this one as not clean.
  bool left_over = false;

  bool done() const { return outcome == PassOutcome::kDone; }
  static PassResult Failed(FileStatus status, int location, int lines = 0) {
    return {PassOutcome::kFailed, std::move(status), location, lines, {}, false};
  }
  // kDone, kDataFileMissing or kTooManyLines after `lines` lines.
  static PassResult Ended(PassOutcome outcome, int lines = 0) {
    return {outcome, FileStatus::Ok(), 0, lines, {}, false};
  }
};

// Where a pass's records go.
class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // The next records, about kRecordPieceBytes of the record file at a time, the rest at the
  // end of the pass. A failure ends the pass (at the location of the derived files' writes).
  virtual FileStatus take(const RecordPieces& pieces) = 0;
};

// Called before each piece of the data file is read, with the number of whole lines read so
// far: first with 0, as the reading begins, then about every 64 KiB of the file (a few hundred
// data lines), so a caller that shows the count or looks for a key does so that often and not
// per line. The same count comes again while a line longer than a piece is read. The final
// count is the pass's result's. It may throw to stop the pass (the quit key, a signal); nothing
// of the pass then stays but what the sink holds. May be empty.
using LineCallback = std::function<void(int lines)>;

// Opens the data file for a pass: kDone, kDataFileMissing, or kFailed at kOpenDataFile (a
// file that is not regular, no permission, ...).
PassResult OpenDataFile(TextInputFile& data, const std::string& data_file);

// Reads the open data file to its end, line by line: the line limit is looked at before each
// line is made into records (a line past it ends the pass with kTooManyLines), a read that
// fails ends the pass at kReadDataFile with the text input's cause.
// The pass takes the data file's step (set_step) for the callback while it runs.
PassResult RunRecordPass(TextInputFile& data, DerivedRecords& records, RecordSink& sink,
                         const LineCallback& line_read);

// How a refusal is worded: as a clause for the batch modes' report lines, as a sentence (a
// capital at its start where it begins with a word of ours, a full stop) for the screens.
enum class RefusalForm { kClause, kSentence };

// Why a pass (or the build around it) did not get through `data_file`: for kDataFileMissing
// "the data file PROD.TXT does not exist", for kTooManyLines "PROD.TXT has more than 32767
// lines, the most an index can hold", for kFailed the failure's cause as it stands.
std::string PassRefusal(const PassResult& result, std::string_view data_file,
                        RefusalForm form = RefusalForm::kClause);

}  // namespace tovmu
