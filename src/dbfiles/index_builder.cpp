#include "dbfiles/index_builder.h"

#include <array>
#include <string>
#include <utility>

#include "catalogue/configuration_file.h"
#include "dbfiles/derived_files.h"
#include "dbfiles/derived_set.h"
#include "dbfiles/rebuild_pending.h"
#include "files/replacement_file.h"
#include "files/set_lock.h"
#include "files/text_input_file.h"
#include "shell/frame.h"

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

// A failure before the set is installed: the temporary files go with the unwinding, so the
// operator is told that the old files stay.
void CheckKeepingOldFiles(Session& session, FileStatus status, int location) {
  if (!status.ok() && status.error != error_number::kFileNotFound) {
    status.cause += "; the old files were kept";
  }
  session.errors.check(status, location);
}

void Write(Session& session, ReplacementFile& file, std::string& bytes) {
  if (!bytes.empty()) {
    CheckKeepingOldFiles(session, file.write(bytes), error_location::kWriteDerivedFiles);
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

// The other database whose derived files are this one's too, or 0.
int SharingDatabase(const Catalogue& catalogue, int number) {
  const std::string& name = catalogue.entry(number).database_name;
  for (int other = 1; other <= catalogue.database_count; ++other) {
    if (other != number && SameDerivedFiles(name, catalogue.entry(other).database_name)) {
      return other;
    }
  }
  return 0;
}

// `sharing` is the database whose derived files were just replaced too (0 for none): its
// index now holds this database's records, which the operator must hear of.
void ShowCompletion(Session& session, const Catalogue& catalogue, int sharing) {
  Console& console = session.console;
  console.colour(colours::kLightCyan, colours::kBlue);
  console.view_print(3, 25);
  console.cls();
  if (sharing != 0) {
    const std::string& other = catalogue.entry(sharing).database_name;
    console.colour(colours::kYellow, colours::kRed);
    PrintCentred(console, 16,
                 "Warning: database " + std::to_string(sharing) + " (" + other +
                     ") uses the same index files; they now hold this database.");
    console.colour(colours::kLightCyan, colours::kBlue);
  }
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
  // One build of the set at a time, whichever configuration led here: the lock is held from
  // before the data file is read, through the repair and the removal of stale temporary files
  // (in create), to the last rename.
  SetLock set_lock;
  session.errors.check(
      lock_derived_set(set_lock, entry.database_name, [&console] { console.machine().step(); }),
      error_location::kInstallDerivedFiles);
  TextInputFile data;
  FileStatus opened = data.open(DataFileName(entry.database_name));
  if (opened.error == error_number::kFileNotFound) {
    return BuildOutcome::kDataFileMissing;
  }
  session.errors.check(opened, error_location::kOpenDataFile);
  // A long line takes many pieces; F1 is looked at before each of them.
  data.set_step([&console] { console.machine().step(); });

  // A set that an earlier run left half replaced is made whole first, so this build starts
  // from one set and its temporary files are not taken for stale ones.
  DerivedSetRepair repair = repair_locked_derived_set(set_lock, entry.database_name);
  session.errors.check(repair.status, error_location::kInstallDerivedFiles);
  DerivedFileNames names = DerivedFileNamesOf(entry.database_name);
  DerivedFiles files;
  for (auto [file, name] : {std::pair{&files.records, &names.records},
                            std::pair{&files.primary_index, &names.primary_index},
                            std::pair{&files.secondary_index, &names.secondary_index}}) {
    CheckKeepingOldFiles(session, file->create(*name, LinkRule::kReplaceLink),
                         error_location::kCreateDerivedFiles);
  }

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
    CheckKeepingOldFiles(session, data.read_line(line), error_location::kReadDataFile);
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

  // All three are on disk before the first rename, and the renames change them as one set
  // (derived_set.h), so the door and the next run see either the old set or the new one.
  std::array<ReplacementFile*, 3> all = {&files.records, &files.primary_index,
                                         &files.secondary_index};
  for (ReplacementFile* file : all) {
    CheckKeepingOldFiles(session, file->finish(), error_location::kWriteDerivedFiles);
  }
  session.errors.check(install_derived_set(all, set_lock), error_location::kInstallDerivedFiles);
  // The set now holds the data file as it is: a save's note that it was stale goes.
  clear_rebuild_pending(entry.database_name);
  return BuildOutcome::kBuilt;
}

bool try_build_index_files(Session& session, Catalogue& catalogue, int number) {
  const CatalogueEntry& entry = catalogue.entry(number);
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

  // The configuration file is written before the completion screen: "Indexing Completed!"
  // then means that the database is saved, and F1 at its key loses nothing.
  FileStatus saved = write_configuration(session.config_path, catalogue);
  if (!saved.ok()) {
    saved.cause += "; the configuration file was kept as it was";
  }
  session.errors.check(saved, error_location::kWriteConfiguration);
  ShowCompletion(session, catalogue, SharingDatabase(catalogue, number));
  return true;
}

void build_index_files(Session& session, Catalogue& catalogue, int number) {
  try_build_index_files(session, catalogue, number);
}

}  // namespace tovmu
