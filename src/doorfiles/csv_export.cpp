// The rows are appended to one text; a value that needs quotes goes through libcsv's
// csv_write, every other is copied as it is (the RFC quotes only what needs it, and a
// spreadsheet then shows what a person would have typed).
#include "doorfiles/csv_export.h"

#include <csv.h>

#include <array>

#include "doorfiles/cp437_utf8.h"
#include "doorfiles/data_file_lines.h"
#include "files/error_location.h"
#include "files/text_input_file.h"

namespace tovmu {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The columns at the start of a line that must not all be blank, or the door skips the line.
constexpr std::size_t kDoorPrefix = 10;

// Whether a value must be quoted: it holds the delimiter, a quote or a line end, or it begins
// with a blank or a tab, which a reader that trims unquoted values would lose. A row of one
// empty value is quoted too, or it would be an empty line, which is no row.
bool NeedsQuotes(std::string_view value, char delimiter) {
  if (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
    return true;
  }
  for (char c : value) {
    if (c == delimiter || c == '"' || c == '\r' || c == '\n') {
      return true;
    }
  }
  return false;
}

class RowWriter {
 public:
  RowWriter(std::string& out, const CsvExportOptions& options) : out_(out), options_(options) {}

  void value(std::string_view text, bool alone_in_row) {
    if (!first_) {
      out_ += options_.delimiter;
    }
    first_ = false;
    // Most values are printable ASCII that needs no quotes: copied as they are.
    bool plain = text.empty() || text.front() != ' ';
    for (char c : text) {
      const auto code = static_cast<unsigned char>(c);
      plain = plain && code >= 0x20 && code < 0x7F && c != options_.delimiter && c != '"';
    }
    if (plain && !(alone_in_row && text.empty())) {
      out_.append(text);
      return;
    }
    converted_.clear();
    std::string_view bytes = text;
    if (!options_.cp437) {
      AppendCp437AsUtf8(converted_, text);
      bytes = converted_;
    }
    if (!NeedsQuotes(bytes, options_.delimiter) && !(alone_in_row && bytes.empty())) {
      out_.append(bytes);
      return;
    }
    const std::size_t at = out_.size();
    // The most the quoted form takes: every byte a doubled quote, and the two around it.
    out_.resize(at + 2 * bytes.size() + 2);
    const std::size_t written = csv_write(out_.data() + at, out_.size() - at, bytes.data(),
                                          bytes.size());
    out_.resize(at + written);
  }

  void end_row() {
    out_ += "\r\n";
    first_ = true;
  }

 private:
  std::string& out_;
  const CsvExportOptions& options_;
  std::string converted_;
  bool first_ = true;
};

// The CSV column (from 1) that holds the line's column `at` (0-based).
int ColumnAt(const CsvColumns& columns, std::size_t at) {
  for (int k = 0; k < columns.field_count; ++k) {
    const auto index = static_cast<std::size_t>(k);
    if (at < columns.start[index] + columns.width[index]) {
      return k + 1;
    }
  }
  return columns.field_count + 1;
}

void NoteUnimportable(const CsvColumns& columns, std::string_view line, int number,
                      CsvProblems& problems) {
  for (std::size_t at = 0; at < line.size(); ++at) {
    const auto code = static_cast<unsigned char>(line[at]);
    if (IsControlCode(code)) {
      problems.add(columns, number, ColumnAt(columns, at),
                   "control code " + std::to_string(code) + ", which an import refuses");
      return;
    }
  }
  const auto saved = static_cast<std::size_t>(kSavedLineLength);
  if (line.size() > saved && line.find_first_not_of(' ', saved) != std::string_view::npos) {
    problems.add(columns, number, columns.field_count + 1,
                 "text past column " + std::to_string(saved) + ", which an import refuses");
    return;
  }
  if (line.substr(0, kDoorPrefix).find_first_not_of(' ') == std::string_view::npos) {
    problems.add(columns, number, 0,
                 "its first ten columns are blank, so the door skips it; an import refuses it");
  }
}

std::string_view Cut(std::string_view line, std::size_t start, std::size_t width) {
  return start < line.size() ? TrimTrailingBlanks(line.substr(start, width)) : std::string_view();
}

}  // namespace

PassResult ReadDataLines(const std::string& data_file, DataLines& lines,
                         const LineCallback& line_read) {
  TextInputFile data;
  PassResult opened = OpenDataFile(data, data_file);
  if (!opened.done()) {
    return opened;
  }
  if (line_read) {
    data.set_step([&] { line_read(lines.count()); });
  }
  lines.text.reserve(static_cast<std::size_t>(data.length()));
  std::array<std::string_view, 128> batch;
  for (;;) {
    std::size_t taken = data.take_whole_lines(batch);
    if (taken == 0) {
      if (data.at_end()) {
        break;
      }
      FileStatus read = data.read_line_view(batch[0]);
      if (!read.ok()) {
        return PassResult::Failed(std::move(read), error_location::kReadDataFile, lines.count());
      }
      taken = 1;
    }
    for (std::size_t k = 0; k < taken; ++k) {
      if (lines.count() == kMaxDataLines) {
        return PassResult::Ended(PassOutcome::kTooManyLines, lines.count());
      }
      std::string_view line = batch[k];
      if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
      }
      lines.text.append(line);
      lines.ends.push_back(lines.text.size());
    }
  }
  return PassResult::Ended(PassOutcome::kDone, lines.count());
}

CsvExport ExportCsv(const CsvColumns& columns, const DataLines& lines,
                    const CsvExportOptions& options) {
  CsvExport result;
  const int count = lines.count();
  for (int k = 1; k <= count && !result.past_column; ++k) {
    result.past_column = !Cut(lines.line(k), columns.record_width, std::string_view::npos).empty();
  }
  const int values = columns.field_count + (result.past_column ? 1 : 0);
  const bool alone = values == 1;
  result.text.reserve(lines.text.size() + lines.text.size() / 4 + 64);
  if (options.bom && !options.cp437) {
    result.text += kByteOrderMark;
  }
  RowWriter row(result.text, options);
  if (options.header) {
    for (int k = 0; k < values; ++k) {
      row.value(columns.names[static_cast<std::size_t>(k)], alone);
    }
    row.end_row();
  }
  for (int number = 1; number <= count; ++number) {
    const std::string_view line = lines.line(number);
    for (int k = 0; k < columns.field_count; ++k) {
      const auto index = static_cast<std::size_t>(k);
      row.value(Cut(line, columns.start[index], columns.width[index]), alone);
    }
    if (result.past_column) {
      row.value(Cut(line, columns.record_width, std::string_view::npos), alone);
    }
    row.end_row();
    NoteUnimportable(columns, line, number, result.unimportable);
  }
  result.rows = count;
  return result;
}

}  // namespace tovmu
