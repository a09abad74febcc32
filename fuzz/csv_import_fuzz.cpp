// Feeds arbitrary bytes to the CSV import as a CSV file. The first four bytes choose a field
// layout (layout_from_bytes.h); the fifth the options (the delimiter, code page 437 or UTF-8,
// the first row's rule, --cut); the sixth the size of the pieces the CSV is handed over in;
// the rest is the CSV. Whatever comes in, the import must end without a crash, read whole in
// parts side by side give the same outcome as fed in pieces, and what it accepts must be lines the
// door can show (79 characters, no control code, something in the first ten columns) that export
// back to CSV and import again to the very same lines.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "doorfiles/cp437_utf8.h"
#include "doorfiles/csv_export.h"
#include "doorfiles/csv_import.h"
#include "doorfiles/data_file_lines.h"
#include "layout_from_bytes.h"
#include "padded_input.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "csv import fuzz: %s\n", what);
    std::abort();
  }
}

constexpr std::size_t kHeader = 6;

tovmu::CsvImport Import(const tovmu::CsvColumns& columns, const tovmu::CsvImportOptions& options,
                        std::string_view csv, std::size_t piece) {
  tovmu::CsvReader reader(columns, options);
  for (std::size_t at = 0; at < csv.size(); at += piece) {
    if (!reader.feed(csv.substr(at, piece))) {
      break;
    }
  }
  return reader.finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tovmu::fuzzing::PadToHeader(data, size, kHeader);
  tovmu::CatalogueEntry entry = tovmu::fuzzing::LayoutFrom(data);
  entry.heading = "Name";
  const tovmu::CsvColumns columns = tovmu::CsvColumnsOf(entry);
  static const char kDelimiters[] = {',', ';', '\t'};
  tovmu::CsvImportOptions options;
  options.delimiter = kDelimiters[data[4] % 3];
  options.cp437 = (data[4] & 4) != 0;
  options.header = static_cast<tovmu::CsvHeaderRule>((data[4] >> 3) % 3);
  options.cut = (data[4] & 32) != 0;
  const std::size_t piece = data[5] == 0 ? size : data[5];
  const std::string_view csv(reinterpret_cast<const char*>(data) + kHeader, size - kHeader);

  const tovmu::CsvImport imported = Import(columns, options, csv, piece);
  // Read whole in parts side by side, the same outcome to the word.
  const tovmu::CsvImport in_parts = tovmu::ImportCsv(columns, options, csv, 1 + data[5] % 5);
  Require(in_parts.text() == imported.text(), "the parts give other lines");
  Require(in_parts.refused.lines(columns) == imported.refused.lines(columns) &&
              in_parts.refused.count() == imported.refused.count(),
          "the parts give other refusals");
  Require(in_parts.cut.lines(columns) == imported.cut.lines(columns), "the parts cut otherwise");
  Require(in_parts.header_skipped == imported.header_skipped,
          "the parts take the header otherwise");
  if (!imported.ok()) {
    return 0;
  }
  tovmu::DataLines lines;
  for (int k = 1; k <= imported.line_count; ++k) {
    const std::string_view line = imported.line(k);
    Require(line.size() == static_cast<std::size_t>(tovmu::kSavedLineLength),
            "a line of the wrong length");
    for (char c : line) {
      Require(!tovmu::IsControlCode(static_cast<unsigned char>(c)), "a control code accepted");
    }
    Require(line.find_first_not_of(' ') < 10, "a line the door skips accepted");
    lines.add(std::string(line));
  }

  tovmu::CsvExportOptions back;
  back.delimiter = options.delimiter;
  back.cp437 = options.cp437;
  back.header = (data[4] & 64) != 0;
  const tovmu::CsvExport exported = tovmu::ExportCsv(columns, lines, back);
  Require(exported.unimportable.empty(), "the export finds an accepted line unimportable");
  tovmu::CsvImportOptions again;
  again.delimiter = options.delimiter;
  again.cp437 = options.cp437;
  again.header = back.header ? tovmu::CsvHeaderRule::kPresent : tovmu::CsvHeaderRule::kAbsent;
  const tovmu::CsvImport reimported = Import(columns, again, exported.text(), piece);
  Require(reimported.ok(), "the export of accepted lines is refused");
  Require(reimported.text() == imported.text(), "the export of accepted lines imports otherwise");
  return 0;
}
