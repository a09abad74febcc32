#include "dbfiles/index_builder.h"

#include <array>
#include <string>

#include "catalogue/configuration_file.h"
#include "dbfiles/derived_files.h"
#include "shell/frame.h"
#include "shell/replacement_file.h"
#include "shell/text_input_file.h"

namespace tovmu {
namespace {

constexpr int kCounterRow = 20;
constexpr int kCounterColumn = 41;
constexpr std::string_view kNothingChanged =
    "The index files and the configuration file were left as they were.";

// Records gather in memory a few lines at a time and go to the files in large pieces.
constexpr std::size_t kBatchBytes = 64 * 1024;

struct DerivedFiles {
  ReplacementFile records, primary_index, secondary_index;
};

struct Batch {
  std::string records, primary_index, secondary_index;
};

void Write(Session& session, ReplacementFile& file, std::string& bytes) {
  if (!bytes.empty()) {
    session.errors.check(file.write(bytes), error_location::kWriteDerivedFiles);
    bytes.clear();
  }
}

void WriteBatch(Session& session, DerivedFiles& files, Batch& batch) {
  Write(session, files.primary_index, batch.primary_index);
  Write(session, files.records, batch.records);
  Write(session, files.secondary_index, batch.secondary_index);
}

void ShowIndexingTitle(Session& session, const CatalogueEntry& entry) {
  Console& console = session.console;
  console.colour(colours::kLightCyan, colours::kBlue);
  show_status_title(session, "Indexing ", 30, colours::kLightCyan, colours::kBlue);
  console.colour(colours::kYellow, colours::kRed);
  console.print(entry.database_name);
  console.colour(colours::kLightCyan, colours::kBlue);
  console.view_print(4, 23);
}

void PrintCentred(Console& console, int row, std::string_view text) {
  constexpr auto kWidth = static_cast<std::size_t>(TextScreen::kColumns);
  int column = text.size() < kWidth ? static_cast<int>((kWidth - text.size()) / 2) + 1 : 1;
  console.locate(row, column);
  console.print(text);
}

// The end screen of a build, in the place of the completion screen: rows 3-25 cleared, the
// reason, and a key to go back.
void ShowRefusal(Session& session, const std::string& reason) {
  Console& console = session.console;
  console.colour(colours::kLightCyan, colours::kBlue);
  console.view_print(3, 25);
  console.cls();
  console.colour(colours::kYellow, colours::kRed);
  PrintCentred(console, 11, reason);
  console.colour(colours::kLightCyan, colours::kBlue);
  PrintCentred(console, 13, kNothingChanged);
  console.locate(15, 33);
  console.print("Press any key");
  console.wait_key();
  console.locate(20, 1);
}

void ShowCompletion(Session& session) {
  Console& console = session.console;
  console.colour(colours::kLightCyan, colours::kBlue);
  console.view_print(3, 25);
  console.cls();
  console.locate(12, 31);
  console.print_line("Indexing Completed!");
  console.locate(std::nullopt, 33);
  console.print("Press any key");
  console.wait_key();
  console.locate(20, 1);
}

}  // namespace

BuildOutcome write_derived_files(Session& session, const CatalogueEntry& entry) {
  Console& console = session.console;
  TextInputFile data;
  FileStatus opened = data.open(DataFileName(entry.database_name));
  if (opened.error == error_number::kFileNotFound) {
    return BuildOutcome::kDataFileMissing;
  }
  session.errors.check(opened, error_location::kOpenDataFile);

  DerivedFileNames names = DerivedFileNamesOf(entry.database_name);
  DerivedFiles files;
  session.errors.check(files.records.create(names.records), error_location::kCreateDerivedFiles);
  session.errors.check(files.primary_index.create(names.primary_index),
                       error_location::kCreateDerivedFiles);
  session.errors.check(files.secondary_index.create(names.secondary_index),
                       error_location::kCreateDerivedFiles);

  DerivedRecords builder(entry);
  console.locate(kCounterRow, 25);
  console.colour(colours::kLightCyan, colours::kBlue);
  console.print("Indexing Item :");
  console.print_integer(0);
  console.colour(colours::kYellow, colours::kRed);

  int line_number = 0;
  std::string line;
  Batch batch;
  while (!data.at_end()) {
    // Refused before the line is read: a number past the limit would wrap in the index. The
    // temporary files go with the unwinding of this frame, the old files stay.
    if (line_number == kMaxDataLines) {
      return BuildOutcome::kTooManyLines;
    }
    ++line_number;
    session.errors.check(data.read_line(line), error_location::kReadDataFile);
    console.machine().step();
    console.locate(kCounterRow, kCounterColumn);
    console.print_integer(line_number);

    builder.add_line(line, line_number, batch.records, batch.primary_index, batch.secondary_index);
    if (batch.records.size() >= kBatchBytes) {
      WriteBatch(session, files, batch);
    }
  }
  WriteBatch(session, files, batch);
  data.close();

  // All three are on disk before the first rename, so the door sees either the old set or the
  // new one.
  std::array<ReplacementFile*, 3> all = {&files.records, &files.primary_index,
                                         &files.secondary_index};
  for (ReplacementFile* file : all) {
    session.errors.check(file->finish(), error_location::kWriteDerivedFiles);
  }
  for (ReplacementFile* file : all) {
    session.errors.check(file->install(), error_location::kInstallDerivedFiles);
  }
  return BuildOutcome::kBuilt;
}

bool try_build_index_files(Session& session, Catalogue& catalogue) {
  const CatalogueEntry& entry = catalogue.entry(session.current_database);
  ShowIndexingTitle(session, entry);
  session.errors.arm();

  std::string data_file = DataFileName(entry.database_name);
  switch (write_derived_files(session, entry)) {
    case BuildOutcome::kDataFileMissing:
      ShowRefusal(session, "The data file " + data_file + " does not exist.");
      return false;
    case BuildOutcome::kTooManyLines:
      ShowRefusal(session, data_file + " has more than " + std::to_string(kMaxDataLines) +
                               " lines, the most an index can hold.");
      return false;
    case BuildOutcome::kBuilt:
      break;
  }

  ShowCompletion(session);
  session.errors.check(write_configuration(session.config_path, catalogue),
                       error_location::kWriteConfiguration);
  return true;
}

void build_index_files(Session& session, Catalogue& catalogue) {
  try_build_index_files(session, catalogue);
}

}  // namespace tovmu
