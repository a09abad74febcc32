// The rows are appended to one text; a value that needs quotes goes through libcsv's
// csv_write, every other is copied as it is (the RFC quotes only what needs it, and a
// spreadsheet then shows what a person would have typed).
#include "doorfiles/csv_export.h"

#include <csv.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "doorfiles/cp437_utf8.h"
#include "doorfiles/csv_parts.h"
#include "doorfiles/data_file_lines.h"
#include "doorfiles/data_file_text.h"
#include "files/error_location.h"
#include "files/owned_descriptor.h"
#include "files/trusted_open.h"

namespace tovmu {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The columns at the start of a line that must not all be blank, or the door skips the line.
constexpr auto kDoorPrefix = static_cast<std::size_t>(kBlankPrefix);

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

// Whether the text holds anything but printable ASCII other than the quote and the delimiter:
// a control code, a code past 126, a quote, the delimiter. Most lines hold none of them, and
// their values are then copied as they are.
bool HoldsSpecial(std::string_view text, char delimiter) {
  return !IsPrintableAscii(text, '"', delimiter);
}

bool HoldsHighCodes(std::string_view text) {
  bool high = false;
  for (char c : text) {
    high |= static_cast<unsigned char>(c) >= 0x80;
  }
  return high;
}

class RowWriter {
 public:
  RowWriter(std::string& out, const CsvExportOptions& options) : out_(out), options_(options) {}

  // A value copied as it is when it holds nothing special (HoldsSpecial), else through
  // value(); whether it held something special.
  bool plain_value(std::string_view text, bool alone_in_row) {
    const bool special = HoldsSpecial(text, options_.delimiter);
    if ((text.empty() && alone_in_row) || (!text.empty() && text.front() == ' ') || special) {
      value(text, alone_in_row);
      return special;
    }
    if (!first_) {
      out_ += options_.delimiter;
    }
    first_ = false;
    out_.append(text);
    return false;
  }

  void value(std::string_view text, bool alone_in_row) {
    if (!first_) {
      out_ += options_.delimiter;
    }
    first_ = false;
    converted_.clear();
    std::string_view bytes = text;
    if (!options_.cp437 && HoldsHighCodes(text)) {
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
    // libcsv writes nothing for no source at all, and an empty view may have none.
    const std::size_t written = csv_write(out_.data() + at, out_.size() - at,
                                          bytes.empty() ? "" : bytes.data(), bytes.size());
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

// `special`: whether the line holds anything HoldsSpecial finds, without which it holds no
// control code either.
void NoteUnimportable(const CsvColumns& columns, std::string_view line, int number, bool special,
                      CsvProblems& problems) {
  for (std::size_t at = 0; at < line.size() && special; ++at) {
    const auto code = static_cast<unsigned char>(line[at]);
    if (IsControlCode(code)) {
      problems.add(number, ColumnAt(columns, at),
                   "control code " + std::to_string(code) + ", which an import refuses");
      return;
    }
  }
  const auto saved = static_cast<std::size_t>(kSavedLineLength);
  if (line.size() > saved && line.find_first_not_of(' ', saved) != std::string_view::npos) {
    problems.add(number, columns.field_count + 1,
                 "text past column " + std::to_string(saved) + ", which an import refuses");
    return;
  }
  if (line.substr(0, kDoorPrefix).find_first_not_of(' ') == std::string_view::npos) {
    problems.add(number, 0,
                 "its first ten columns are blank, so the door skips it; an import refuses it");
  }
}

std::string_view Cut(std::string_view line, std::size_t start, std::size_t width) {
  return start < line.size() ? TrimTrailingBlanks(line.substr(start, width)) : std::string_view();
}

}  // namespace

PassResult ReadDataLines(const std::string& data_file, DataLines& lines,
                         const LineCallback& line_read) {
  // Opened as the pass's text input opens it, read as the edit operation's load reads it.
  OwnedDescriptor fd;
  std::string path;
  struct stat info {};
  FileStatus opened = OpenTrustedForReading(data_file, fd, path, info);
  if (opened.error == error_number::kFileNotFound) {
    return PassResult::Ended(PassOutcome::kDataFileMissing);
  }
  if (!opened.ok()) {
    return PassResult::Failed(std::move(opened), error_location::kOpenDataFile);
  }
  DataFileText text(kMaxDataLines);
  FileStatus read = text.read(fd.get(), static_cast<std::uint64_t>(info.st_size), path, [&] {
    if (line_read) {
      line_read(0);
    }
  });
  if (!read.ok()) {
    return PassResult::Failed(std::move(read), error_location::kReadDataFile);
  }
  if (text.line_count() > kMaxDataLines) {
    return PassResult::Ended(PassOutcome::kTooManyLines, kMaxDataLines);
  }
  lines.hold(text.release());
  return PassResult::Ended(PassOutcome::kDone, lines.count());
}

namespace {

// Lines numbered from `first` to `last`, both included.
struct LineRange {
  int first = 1;
  int last = 0;
};

// The lines of `range` as rows appended to `out`, and what an import would refuse in them into
// `unimportable`. `past_column`: whether the rows hold the column past the fields.
void ExportLines(const CsvColumns& columns, const DataLines& lines, LineRange range,
                 bool past_column, const CsvExportOptions& options, std::string& out,
                 CsvProblems& unimportable) {
  const bool alone = columns.field_count + (past_column ? 1 : 0) == 1;
  RowWriter row(out, options);
  for (int number = range.first; number <= range.last; ++number) {
    const std::string_view line = lines.line(number);
    // Every byte of the line but blanks lies in one of its values (text past the fields makes
    // the column past them), so the values tell whether the line holds a control code.
    bool special = false;
    auto put = [&](std::string_view text) { special |= row.plain_value(text, alone); };
    for (int k = 0; k < columns.field_count; ++k) {
      const auto index = static_cast<std::size_t>(k);
      put(Cut(line, columns.start[index], columns.width[index]));
    }
    if (past_column) {
      put(Cut(line, columns.record_width, std::string_view::npos));
    }
    row.end_row();
    NoteUnimportable(columns, line, number, special, unimportable);
  }
}

// Room for the usual rows of `bytes` bytes of lines: a quarter more for delimiters, quotes and
// letters of two bytes.
std::size_t RoomFor(std::size_t bytes) {
  return bytes + bytes / 4 + 64;
}

}  // namespace

std::string CsvExport::text() const {
  std::string all;
  for (const std::string& piece : pieces) {
    all += piece;
  }
  return all;
}

CsvExport ExportCsv(const CsvColumns& columns, const DataLines& lines,
                    const CsvExportOptions& options, unsigned parts) {
  CsvExport result;
  const int count = lines.count();
  std::size_t bytes = 0;
  for (int k = 1; k <= count; ++k) {
    const std::string_view line = lines.line(k);
    bytes += line.size();
    result.past_column =
        result.past_column || !Cut(line, columns.record_width, std::string_view::npos).empty();
  }
  const int values = columns.field_count + (result.past_column ? 1 : 0);
  if (parts == 0) {
    parts = CsvPartCount(bytes);
  }
  parts = std::max(1U, std::min(parts, static_cast<unsigned>(count)));
  result.pieces.resize(parts);
  std::string& first = result.pieces[0];
  if (options.bom && !options.cp437) {
    first += kByteOrderMark;
  }
  if (options.header) {
    RowWriter row(first, options);
    for (int k = 0; k < values; ++k) {
      row.value(columns.names[static_cast<std::size_t>(k)], values == 1);
    }
    row.end_row();
  }
  // A large file's lines are written in parts side by side, each part's into a piece of its
  // own; the first part's goes straight after the names' row.
  std::vector<CsvProblems> unimportable(parts, CsvProblems("line"));
  RunCsvParts(parts, [&](std::size_t k) {
    const auto from = static_cast<int>(static_cast<std::size_t>(count) * k / parts) + 1;
    const auto to = static_cast<int>(static_cast<std::size_t>(count) * (k + 1) / parts);
    // Written in a text of the thread's own and moved into place at the end: the pieces lie
    // side by side in memory, and a thread changing its piece's size with every value would
    // take that memory from the others again and again.
    std::string out = std::move(result.pieces[k]);
    CsvProblems found("line");
    out.reserve(out.size() + RoomFor(bytes / parts));
    ExportLines(columns, lines, {from, to}, result.past_column, options, out, found);
    result.pieces[k] = std::move(out);
    unimportable[k] = std::move(found);
  });
  for (std::size_t k = 0; k < parts; ++k) {
    result.unimportable.append(unimportable[k], 0, std::numeric_limits<int>::max());
  }
  result.rows = count;
  return result;
}

}  // namespace tovmu
