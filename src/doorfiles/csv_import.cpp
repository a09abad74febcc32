// libcsv runs in its strict mode, so a quote in the middle of an unquoted value or text after a
// closing quote is refused rather than guessed at, and with no blank counted as a space: the
// RFC keeps a value's blanks, and a spreadsheet writes a value's leading blanks unquoted.
#include "doorfiles/csv_import.h"

#include <algorithm>
#include <barrier>
#include <cstdio>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

#include "doorfiles/cp437_utf8.h"
#include "doorfiles/csv_parts.h"
#include "doorfiles/data_file_lines.h"
#include "doorfiles/derived_files.h"
#include "files/ascii_case.h"
#include "support/line_array.h"
#include "support/string_array.h"

namespace tovmu {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr auto kDoorPrefix = static_cast<std::size_t>(kBlankPrefix);
// The most one value may take while it is read: far more than any field holds, so that a
// quote never closed cannot take all memory before the end of the file says so.
constexpr std::size_t kMaxValueBytes = 1024 * 1024;
const auto kLineLength = static_cast<std::size_t>(kSavedLineLength);

int NoSpace(unsigned char /*byte*/) {
  return 0;
}

std::string TooManyRows() {
  return "more than " + std::to_string(kMaxDataLines) + " rows of data, the most an index can hold";
}

// An empty CSV, or one of the names' row alone, would empty the data file: more likely the
// wrong file, or a spreadsheet saved before it was filled, than what the operator wants.
std::string NoRows() {
  return "no rows of data: an import would leave the data file empty";
}

// A part after the first holds rows of data only.
CsvImportOptions AsLaterPart(CsvImportOptions options) {
  options.header = CsvHeaderRule::kAbsent;
  return options;
}

// Where the part that should begin near `from` begins: just past the first line feed at or
// after it that lies outside quotes, `quotes` being the number of quotes before `from`. In a
// well-formed CSV every quote outside a quoted value opens one and every one inside is doubled
// or closes it, so an even count means outside. (In a CSV that is not well formed the reading
// stops at the first fault, which lies in a part that begins where a row does.)
std::size_t PartStart(std::string_view csv, std::size_t from, std::size_t quotes) {
  for (std::size_t at = from; at < csv.size(); ++at) {
    if (csv[at] == '"') {
      ++quotes;
    } else if (csv[at] == '\n' && quotes % 2 == 0) {
      return at + 1;
    }
  }
  return csv.size();
}

// Whether a value libcsv hands over is printable ASCII (IsPrintableAscii's test), looked at
// byte by byte: libcsv has just stored the value's bytes one at a time, and a load of eight of
// them at once would have to wait until those stores were done.
bool IsPlainValue(std::string_view bytes) {
  bool outside = false;
  for (char c : bytes) {
    outside |= static_cast<unsigned char>(static_cast<unsigned char>(c) - 0x20U) >= 0x5FU;
  }
  return !outside;
}

std::string CharacterName(char32_t character) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
  return name;
}

}  // namespace

namespace {

// The parts' imports as one: each part's rows numbered after those before it, and nothing
// after the place where a reading of the whole would have stopped (a fault in a part, or the
// row of one line too many).
CsvImport JoinParts(std::vector<CsvImport>& parts) {
  CsvImport whole = std::move(parts[0]);
  bool stopped = whole.stopped;
  for (std::size_t k = 1; k < parts.size() && !stopped; ++k) {
    CsvImport& part = parts[k];
    whole.refused.append(part.refused, whole.rows, std::numeric_limits<int>::max());
    whole.cut.append(part.cut, whole.rows, std::numeric_limits<int>::max());
    std::move(part.pieces.begin(), part.pieces.end(), std::back_inserter(whole.pieces));
    whole.line_count += part.line_count;
    whole.rows += part.rows;
    stopped = part.stopped;
  }
  if (whole.line_count > kMaxDataLines) {
    // Every row after the names' row made a line: the row of the line past the limit.
    const int row = kMaxDataLines + 1 + (whole.header_skipped ? 1 : 0);
    whole.refused.keep_before(row);
    whole.cut.keep_before(row);
    whole.refused.add(row, 0, TooManyRows());
    std::size_t kept = static_cast<std::size_t>(kMaxDataLines) * kLineLength;
    for (std::string& piece : whole.pieces) {
      piece.resize(std::min(piece.size(), kept));
      kept -= piece.size();
    }
    whole.line_count = kMaxDataLines;
    whole.rows = row - 1;
    stopped = true;
  }
  if (!stopped && whole.line_count == 0) {
    whole.refused.add(whole.rows + 1, 0, NoRows());
  }
  whole.stopped = stopped;
  return whole;
}

}  // namespace

std::string_view CsvImport::line(int k) const {
  std::size_t at = static_cast<std::size_t>(k - 1) * kLineLength;
  for (const std::string& piece : pieces) {
    if (at < piece.size()) {
      return std::string_view(piece).substr(at, kLineLength);
    }
    at -= piece.size();
  }
  return {};
}

std::string CsvImport::text() const {
  std::string all;
  for (const std::string& piece : pieces) {
    all += piece;
  }
  return all;
}

CsvReader::CsvReader(const CsvColumns& columns, const CsvImportOptions& options)
    : CsvReader(columns, options, Part::kWhole) {}

CsvReader::CsvReader(const CsvColumns& columns, const CsvImportOptions& options, Part part)
    : columns_(columns),
      options_(part == Part::kLater ? AsLaterPart(options) : options),
      part_(part),
      // A later part begins with a row: no byte-order mark there.
      started_(part == Part::kLater),
      line_(kLineLength, ' ') {
  csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI);
  csv_set_delim(&parser_, static_cast<unsigned char>(options.delimiter));
  csv_set_space_func(&parser_, NoSpace);
  // The value's buffer grows by this much at a time (libcsv's own step is 128 bytes, which
  // makes a long value cost many copies of itself).
  csv_set_blk_size(&parser_, 64 * 1024);
}

CsvReader::~CsvReader() {
  csv_free(&parser_);
}

void CsvReader::TakeValue(void* bytes, std::size_t size, void* reader) {
  static_cast<CsvReader*>(reader)->value({static_cast<const char*>(bytes), size});
}

void CsvReader::TakeRowEnd(int /*end*/, void* reader) {
  static_cast<CsvReader*>(reader)->end_row();
}

void CsvReader::refuse_parse(std::string_view what) {
  result_.refused.add(result_.rows + 1, 0, std::string(what));
  stopped_ = true;
}

bool CsvReader::feed(std::string_view bytes) {
  if (stopped_) {
    return false;
  }
  if (!started_ && options_.cp437) {
    // Code page 437 has no byte-order mark: EF BB BF there are the letters ∩╗┐, which an
    // export of a line beginning with them writes first.
    started_ = true;
  }
  if (!started_) {
    // The mark may come split over the first pieces: its bytes wait until it is whole or not.
    start_.append(bytes.substr(0, kByteOrderMark.size()));
    bytes.remove_prefix(std::min(bytes.size(), kByteOrderMark.size()));
    if (start_.size() < kByteOrderMark.size() && bytes.empty() &&
        kByteOrderMark.starts_with(start_)) {
      return true;
    }
    started_ = true;
    std::string first = std::move(start_);
    if (first.starts_with(kByteOrderMark)) {
      first.erase(0, kByteOrderMark.size());
    }
    if (!feed(first)) {
      return false;
    }
  }
  while (!bytes.empty() && !stopped_) {
    // In pieces, so that a value that grows past its bound is caught while it grows.
    const std::string_view piece = bytes.substr(0, 64 * 1024);
    bytes.remove_prefix(piece.size());
    if (csv_parse(&parser_, piece.data(), piece.size(), TakeValue, TakeRowEnd, this) !=
        piece.size()) {
      refuse_parse(csv_error(&parser_) == CSV_EPARSE
                       ? "not well-formed CSV: a quote inside a value that does not begin "
                         "with one, or text after a value's closing quote"
                       : "the CSV cannot be read: " +
                             std::string(csv_strerror(csv_error(&parser_))));
    } else if (csv_get_buffer_size(&parser_) > kMaxValueBytes) {
      refuse_parse("a value longer than " + std::to_string(kMaxValueBytes) +
                   " bytes (a quote that is never closed?)");
    }
  }
  return !stopped_;
}

void CsvReader::reserve(std::size_t rows) {
  result_.pieces.back().reserve(std::min(rows, static_cast<std::size_t>(kMaxDataLines) + 1) *
                                kLineLength);
}

CsvImport CsvReader::finish() {
  if (!started_) {
    started_ = true;
    feed(std::exchange(start_, {}));
  }
  if (!stopped_ && csv_fini(&parser_, TakeValue, TakeRowEnd, this) != 0) {
    refuse_parse("a quoted value is not closed by the end of the file");
  }
  if (!stopped_ && part_ == Part::kWhole && result_.line_count == 0) {
    result_.refused.add(result_.rows + 1, 0, NoRows());
  }
  result_.stopped = stopped_;
  return std::move(result_);
}

// The value in code page 437 into `out`: its bytes as they are, or its UTF-8 read character by
// character. The words of the refusal for a line end, a control code, or a character that code
// page 437 lacks; nothing when it converts.
std::optional<std::string> CsvReader::converted(std::string_view bytes, std::string& out) const {
  out.clear();
  while (!bytes.empty()) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    Utf8Character read{Utf8Character::Kind::kCharacter, lead, 1};
    if (!options_.cp437 && lead >= 0x80) {
      read = ReadUtf8Character(bytes);
      if (read.kind == Utf8Character::Kind::kMalformed) {
        return "not UTF-8 text (--cp437 reads code page 437)";
      }
    }
    bytes.remove_prefix(read.length);
    if (read.character == '\r' || read.character == '\n') {
      return "holds a line end";
    }
    const int code =
        options_.cp437 ? static_cast<int>(read.character) : Cp437CodeOf(read.character);
    if (code < 0) {
      return CharacterName(read.character) + " has no form in code page 437";
    }
    if (IsControlCode(static_cast<unsigned char>(code))) {
      return read.character == static_cast<char32_t>(code)
                 ? "holds control code " + std::to_string(code)
                 : CharacterName(read.character) + " stands for control code " +
                       std::to_string(code) + ", which the door cannot show";
    }
    out += static_cast<char>(code);
  }
  return std::nullopt;
}

// The row's first refusal is kept; what else is wrong with it shows once that is mended.
void CsvReader::refuse_value(std::size_t index, const std::string& what) {
  if (!row_refused_) {
    result_.refused.add(result_.rows + 1, static_cast<int>(index) + 1, what);
  }
  row_refused_ = true;
}

// Value `index` of a data row into its columns of the line.
void CsvReader::place(std::size_t index, std::string_view bytes) {
  if (result_.line_count == kMaxDataLines) {
    // A row past the limit is refused as that, before anything else is looked at in it.
    result_.refused.add(result_.rows + 1, 0, TooManyRows());
    stopped_ = true;
    return;
  }
  const auto fields = static_cast<std::size_t>(columns_.field_count);
  if (index > fields) {
    if (!bytes.empty()) {
      refuse_value(index,
                   "a value past the column after the fields, which the data line has "
                   "no room for");
    }
    return;
  }
  // Most values are printable ASCII, the same in both code pages: taken as they are.
  std::string_view text = bytes;
  if (!IsPlainValue(bytes)) {
    if (std::optional<std::string> refusal = converted(bytes, code_text_)) {
      refuse_value(index, *refusal);
      return;
    }
    text = code_text_;
  }
  const std::size_t start = index < fields ? columns_.start[index] : columns_.record_width;
  const std::size_t room = index < fields ? columns_.width[index] : columns_.past_room;
  // Blanks past the room are the padding the field has anyway: nothing is lost.
  if (text.size() > room) {
    text = TrimTrailingBlanks(text);
  }
  if (text.size() > room) {
    const std::string sizes =
        std::to_string(text.size()) + " characters, " +
        (index < fields ? "the field holds " : "the columns past the fields hold ") +
        std::to_string(room);
    if (!options_.cut) {
      refuse_value(index, sizes);
      return;
    }
    result_.cut.add(result_.rows + 1, static_cast<int>(index) + 1, sizes + ": cut");
    text = text.substr(0, room);
  }
  line_.replace(start, text.size(), text);
}

void CsvReader::value(std::string_view bytes) {
  if (stopped_) {
    return;  // the rest of the piece libcsv is going through
  }
  const std::size_t index = value_count_++;
  if (result_.rows == 0 && options_.header == CsvHeaderRule::kDetect) {
    first_row_.emplace_back(bytes);
    return;
  }
  if (result_.rows == 0 && options_.header == CsvHeaderRule::kPresent) {
    return;
  }
  place(index, bytes);
}

// Whether the first row, kept whole, is the names' row: each field's name (trimmed, a-z in
// any case), then at most the name of the column past the fields, then nothing but empty values.
bool CsvReader::is_header_row() {
  const auto fields = static_cast<std::size_t>(columns_.field_count);
  std::string name;
  const std::size_t kept = first_row_.size();
  for (std::size_t k = 0; k < std::max(kept, fields); ++k) {
    const std::string_view given = k < kept ? std::string_view(first_row_[k]) : std::string_view();
    if (k > fields) {
      if (!given.empty()) {
        return false;
      }
      continue;
    }
    if (converted(given, name)) {
      return false;  // not the names, then: the row is read again as data
    }
    const std::string_view trimmed = TrimBlanks(name);
    if ((k < fields || !trimmed.empty()) && !SameIgnoringAsciiCase(trimmed, columns_.names[k])) {
      return false;
    }
  }
  return true;
}

void CsvReader::end_row() {
  if (stopped_) {
    return;
  }
  bool data = true;
  if (result_.rows == 0 && options_.header != CsvHeaderRule::kAbsent) {
    if (options_.header == CsvHeaderRule::kPresent || is_header_row()) {
      result_.header_skipped = true;
      data = false;
    } else {
      // Not the names: the row is a data row after all, its values placed now.
      for (std::size_t k = 0; k < first_row_.size(); ++k) {
        place(k, first_row_[k]);
      }
    }
  }
  first_row_.clear();
  if (data) {
    if (result_.line_count == kMaxDataLines) {
      result_.refused.add(result_.rows + 1, 0, TooManyRows());
      stopped_ = true;
      return;
    }
    if (!row_refused_ && line_.find_first_not_of(' ') >= kDoorPrefix) {
      result_.refused.add(result_.rows + 1, 0,
                          "its first ten columns would be blank, and the door skips such a line");
    }
    result_.pieces.back().append(line_);
    ++result_.line_count;
  }
  ++result_.rows;
  value_count_ = 0;
  row_refused_ = false;
  line_.assign(kLineLength, ' ');
}

CsvImport ImportCsv(const CsvColumns& columns, const CsvImportOptions& options,
                    std::string_view csv, unsigned parts) {
  if (parts == 0) {
    parts = CsvPartCount(csv.size());
  }
  // Each part's thread counts the quotes in its share of the bytes; once all have, each finds
  // where its part begins and ends from the quotes before its share and the next one's. A
  // long quoted value may leave a part with nothing to read, which then gives nothing.
  std::vector<std::size_t> quotes(parts, 0);  // in each share
  std::vector<CsvImport> read(parts);
  std::barrier counted(static_cast<std::ptrdiff_t>(parts));
  RunCsvParts(parts, [&](std::size_t k) {
    const auto share = [&](std::size_t part) { return csv.size() * part / parts; };
    quotes[k] = static_cast<std::size_t>(
        std::count(csv.begin() + static_cast<std::ptrdiff_t>(share(k)),
                   csv.begin() + static_cast<std::ptrdiff_t>(share(k + 1)), '"'));
    counted.arrive_and_wait();
    std::size_t before = 0;  // the quotes before share k
    for (std::size_t j = 0; j < k; ++j) {
      before += quotes[j];
    }
    const std::size_t start = k == 0 ? 0 : PartStart(csv, share(k), before);
    const std::size_t end =
        k + 1 == parts ? csv.size() : PartStart(csv, share(k + 1), before + quotes[k]);
    CsvReader reader(columns, options, k == 0 ? CsvReader::Part::kFirst : CsvReader::Part::kLater);
    const std::string_view bytes = csv.substr(start, end - start);
    // A row ends at a line feed, or at the end of the part.
    reader.reserve(static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1);
    reader.feed(bytes);
    read[k] = reader.finish();
  });
  // The first row, which may be the names', must be the first part's: a first part of empty
  // lines alone holds none, and the CSV is then read in one part.
  if (read.size() > 1 && read[0].rows == 0) {
    return ImportCsv(columns, options, csv, 1);
  }
  return JoinParts(read);
}

FileStatus WriteImportedLines(const std::string& data_file, const CsvImport& import, bool sort,
                              const std::function<bool()>& still_as_loaded) {
  // The lines are views of the import's own text, which outlives the array: the sort moves
  // them as whole lines, as it moves the edit operation's, and nothing writes to them (the
  // array holds no block of them, so it frees nothing of the import's).
  LineStore store;
  store.lines.reserve(static_cast<std::size_t>(import.line_count) + 1);
  for (int k = 1; k <= import.line_count; ++k) {
    store.lines.push_back(Line::ViewOf(import.line(k)));
  }
  LineArray lines;
  lines.hold(std::move(store), import.line_count);
  if (sort) {
    SortStrings(lines.elements(), 1, lines.capacity(), 0);
  }
  return WriteDataFile(data_file, lines, {}, still_as_loaded);
}

}  // namespace tovmu
