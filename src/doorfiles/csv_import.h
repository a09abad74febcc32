// A CSV (RFC 4180, read by libcsv) made into a database's data lines, each value in its
// field's columns padded with blanks, or refused whole: a value longer than its field (unless
// it is to be cut), one holding a line end or a control code, a character that code page 437
// lacks, a value past the column after the fields, a row the door would skip (its first ten
// columns blank), more than kMaxDataLines rows, or a CSV that is not well formed. Every row is
// looked at, so that the report names all that is wrong at once (csv_problems.h). The layout
// of the rows is csv_export.h's, and the data file is written in the edit operation's save form
// (data_file_lines.h).
#pragma once

#include <csv.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doorfiles/csv_columns.h"
#include "doorfiles/csv_problems.h"
#include "files/file_error.h"

namespace tovmu {

enum class CsvHeaderRule {
  kDetect,   // a first row equal to the names' row (trimmed, any case of a-z) is skipped
  kPresent,  // the first row is skipped whatever it holds
  kAbsent,   // every row is a data line
};

struct CsvImportOptions {
  char delimiter = ',';
  CsvHeaderRule header = CsvHeaderRule::kDetect;
  bool cp437 = false;  // the values' bytes taken as code page 437, not read as UTF-8
  bool cut = false;    // a value longer than its field is cut to it, and said so
};

struct CsvImport {
  // The data lines, kSavedLineLength characters each, one after another without line ends, in
  // pieces: those of each part of a CSV read side by side stay in the part's own, which spares
  // a copy of them all.
  std::vector<std::string> pieces = std::vector<std::string>(1);
  int line_count = 0;
  int rows = 0;  // the CSV's rows, a skipped first row included
  bool header_skipped = false;
  bool stopped = false;  // the reading stopped before the end (a fault, too many rows)
  CsvProblems refused{"row"};
  CsvProblems cut{"row"};  // the values --cut shortened
  bool ok() const { return refused.empty(); }
  std::string_view line(int k) const;  // from 1
  std::string text() const;            // the lines' pieces joined
};

// The CSV is handed over in pieces as it is read (a UTF-8 byte-order mark at its start is
// skipped, unless the bytes are code page 437's).
class CsvReader {
 public:
  CsvReader(const CsvColumns& columns, const CsvImportOptions& options);
  // The reader of one part of a CSV read side by side (ImportCsv): the first part, which the
  // joining of the parts finishes, or a later one, which begins with a row of data.
  enum class Part { kWhole, kFirst, kLater };
  CsvReader(const CsvColumns& columns, const CsvImportOptions& options, Part part);
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // The next bytes. False once the rest cannot change the outcome (the CSV is not well formed,
  // or it has more rows than a data file may hold): the caller may stop reading.
  bool feed(std::string_view bytes);
  // Room for the lines of `rows` rows of data, made at once, so that the lines are not moved
  // again and again as they grow.
  void reserve(std::size_t rows);
  // The last row, and what came of it all.
  CsvImport finish();

 private:
  static void TakeValue(void* bytes, std::size_t size, void* reader);
  static void TakeRowEnd(int end, void* reader);
  void value(std::string_view bytes);
  void end_row();
  bool is_header_row();
  void place(std::size_t index, std::string_view bytes);
  std::optional<std::string> converted(std::string_view bytes, std::string& out) const;
  void refuse_value(std::size_t index, const std::string& what);
  void refuse_parse(std::string_view what);

  const CsvColumns& columns_;
  const CsvImportOptions options_;
  const Part part_;
  csv_parser parser_{};
  CsvImport result_;
  std::string start_;  // the first bytes, until it is known whether they are a byte-order mark
  bool started_ = false;
  bool stopped_ = false;
  std::size_t value_count_ = 0;  // the values of the row being read so far
  bool row_refused_ = false;     // a value of this row was refused
  std::string line_;             // the row's data line as its values come
  std::string code_text_;        // a value in code page 437
  // The first row's values, kept until the row's end tells whether it is the names' row.
  std::vector<std::string> first_row_;
};

// The whole CSV at once, the same as a CsvReader fed with it, but read in `parts` parts side
// by side (0: as many as the processors and the CSV's length make worth it), each beginning
// where a row does.
CsvImport ImportCsv(const CsvColumns& columns, const CsvImportOptions& options,
                    std::string_view csv, unsigned parts = 0);

// Writes the import's lines as the data file `data_file`, through the edit operation's save
// (WriteDataFile: the saved form, a temporary beside it, synced and renamed over it, mode and
// owner kept), sorted first on the leftmost field as the edit operation sorts when `sort`.
// `still_as_loaded` as the save takes it.
FileStatus WriteImportedLines(const std::string& data_file, const CsvImport& import, bool sort,
                              const std::function<bool()>& still_as_loaded);

}  // namespace tovmu
