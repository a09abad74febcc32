// A database's data file as CSV (RFC 4180: rows ended by CR LF, a value quoted when it holds
// the delimiter, a quote or a line end, or begins with a blank, its quotes doubled), written
// through libcsv: one row per line the index build takes, in the file's order; one column per
// field, the field's columns without their trailing blanks (leading blanks kept); one more
// column, only when some line has any, for the text past the record's width; a first row of
// the columns' names (csv_columns.h). Texts go out as UTF-8, or as the file's own bytes.
// Nothing is written to the database's files. Reading the CSV back is csv_import.h's.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "doorfiles/csv_columns.h"
#include "doorfiles/csv_problems.h"
#include "doorfiles/record_pass.h"
#include "support/line_array.h"

namespace tovmu {

struct CsvExportOptions {
  bool header = true;  // the first row of names
  bool cp437 = false;  // the code-page-437 bytes as they are, not UTF-8
  bool bom = false;    // the UTF-8 byte-order mark first (which spreadsheets look for)
  char delimiter = ',';
};

// A data file's lines as the index build reads them: CR LF, CR or LF ends a line, Ctrl-Z
// ends the text (files/text_input_file.h; read by the edit operation's load, data_file_text.h,
// whose scan finds the same line ends many bytes at a time).
class DataLines {
 public:
  int count() const { return static_cast<int>(store_.lines.size()) - 1; }
  // Line k, from 1.
  std::string_view line(int k) const { return store_.lines[static_cast<std::size_t>(k)].text(); }
  // One more line, with a text of its own.
  void add(std::string text) { store_.lines.emplace_back(std::move(text)); }
  // The block the lines of a file view, and the lines.
  void hold(LineStore store) { store_ = std::move(store); }

 private:
  LineStore store_;
};

// Reads the data file as the build's pass does: kDone with its lines, or what the pass would
// end with (kDataFileMissing, kTooManyLines past kMaxDataLines, kFailed with the cause at
// the pass's location). `line_read` is called before each piece of the file is read, with 0.
PassResult ReadDataLines(const std::string& data_file, DataLines& lines,
                         const LineCallback& line_read = {});

struct CsvExport {
  // The CSV in pieces, one after another: the lines of a large file, written in parts side by
  // side, keep a piece for each part, which spares a copy of them all.
  std::vector<std::string> pieces = std::vector<std::string>(1);
  int rows = 0;              // rows of lines, the first row of names not counted
  bool past_column = false;  // whether the column past the fields was written
  // The lines an import of the CSV would refuse (a control code, text past the saved line's
  // 79 columns, the first ten columns blank), so the operator hears of them before a round trip.
  CsvProblems unimportable{"line"};

  std::string text() const;  // the pieces joined
};

// The lines are written in `parts` parts side by side (0: as many as the processors and the
// file's length make worth it), the same CSV and findings whatever their number.
CsvExport ExportCsv(const CsvColumns& columns, const DataLines& lines,
                    const CsvExportOptions& options, unsigned parts = 0);

}  // namespace tovmu
