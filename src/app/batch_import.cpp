// The run's steps in their order: the database looked up and the CSV read before any lock is
// taken (a refused run leaves no lock file, and a slow pipe holds no lock), the configuration
// lock, the CSV made into lines, the edit lock and the recovery copy, the save, the build.
#include "app/batch_import.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>

#include "app/batch_signals.h"
#include "app/csv_database.h"
#include "app/visible_streams.h"
#include "catalogue/configuration_file.h"
#include "doorfiles/data_file_lines.h"
#include "doorfiles/derived_build.h"
#include "doorfiles/derived_set_names.h"
#include "doorfiles/rebuild_pending.h"
#include "doorfiles/unsaved_edits.h"
#include "files/configuration_lock.h"
#include "files/configuration_owner.h"
#include "files/edit_lock.h"
#include "files/owned_descriptor.h"

namespace tovmu {
namespace {

constexpr const char* kNothingChanged = "nothing was changed";
// More than a CSV of kMaxDataLines rows of 79 characters takes, each character four bytes of
// UTF-8 and quoted: a larger input is no such CSV, and is not read into memory.
constexpr std::size_t kMaxCsvBytes = 64 * 1024 * 1024;
constexpr std::size_t kReadPiece = 256 * 1024;

// The CSV's bytes, whole; the cause on failure.
FileStatus ReadCsv(const std::string& file, int input, std::string& bytes) {
  OwnedDescriptor opened;
  const std::string shown = file == "-" ? "standard input" : file;
  if (file != "-") {
    opened = OwnedDescriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!opened.is_open()) {
      return FailureFromErrno("cannot open", file);
    }
    input = opened.get();
  }
  for (;;) {
    StopIfSignalled();
    const std::size_t at = bytes.size();
    bytes.resize(at + kReadPiece);
    const ssize_t got = ::read(input, bytes.data() + at, kReadPiece);
    bytes.resize(at + static_cast<std::size_t>(got > 0 ? got : 0));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return FailureFromErrno("cannot read", shown);
    }
    if (got == 0) {
      return FileStatus::Ok();
    }
    if (bytes.size() > kMaxCsvBytes) {
      return FileStatus::Failure(error_number::kBadFileContent,
                                 shown + " is longer than " + std::to_string(kMaxCsvBytes) +
                                     " bytes, more than any CSV of a data file's rows");
    }
  }
}

std::string Plural(int count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The lock taken as --reindex takes it; a refusal said.
bool TakeConfigurationLock(ConfigurationLock& lock, const std::string& config_path,
                           const BatchStreams& io) {
  switch (lock.try_lock(config_path)) {
    case ConfigurationLock::Attempt::kTaken:
      return true;
    case ConfigurationLock::Attempt::kHeldByAnother:
      io.err << kReportPrefix << "another copy of tovmu is working on " << config_path << "; "
             << kNothingChanged << "\n";
      return false;
    case ConfigurationLock::Attempt::kFailed:
      io.err << kReportPrefix << lock.failure().cause << "; " << kNothingChanged << "\n";
      return false;
  }
  return false;
}

// No edit of the data file is going on, none is left unsaved, and none can start until the
// import is over (the lock stays taken); a refusal said.
bool NoEditInTheWay(EditLock& lock, const DerivedSetNames& names, const BatchStreams& io) {
  const std::string& name = names.database_name;
  switch (lock.try_lock(names.data_file)) {
    case EditLock::Attempt::kTaken:
      break;
    case EditLock::Attempt::kHeldByAnother:
      io.err << kReportPrefix << name << ": " << names.data_file
             << " is being edited by another copy of tovmu";
      if (lock.holder() != 0) {
        io.err << " (process " << lock.holder() << ")";
      }
      io.err << "; " << kNothingChanged << "\n";
      return false;
    case EditLock::Attempt::kFailed:
      io.err << kReportPrefix << name << ": " << lock.failure().cause << "; " << kNothingChanged
             << "\n";
      return false;
  }
  if (std::optional<std::string> unsaved = UnsavedEditTime(names)) {
    io.err << kReportPrefix << name << ": " << UnsavedEditVerdict(*unsaved)
           << "; take it or throw it away in Edit a Database first; " << kNothingChanged << "\n";
    return false;
  }
  return true;
}

// What the import made of the CSV: its refusals (then false) and the values it cut.
bool ReportConversion(const std::string& name, const std::string& file, const CsvImport& import,
                      const CsvColumns& columns, const BatchStreams& io) {
  for (const std::string& line : import.cut.lines(columns)) {
    io.err << kReportPrefix << name << ": " << line << "\n";
  }
  if (import.ok()) {
    return true;
  }
  for (const std::string& line : import.refused.lines(columns)) {
    io.err << kReportPrefix << name << ": " << line << "\n";
  }
  io.err << kReportPrefix << name << ": " << file << " was not imported ("
         << Plural(import.refused.count(), "problem", "problems") << "); " << kNothingChanged
         << "\n";
  return false;
}

// What came of the rows besides the lines: "" or " (the first row of names skipped, 2 values
// cut, sorted)".
std::string HowItWasDone(const CsvCommand& command, const CsvImport& import) {
  std::string how;
  if (import.header_skipped) {
    how += ", the first row of names skipped";
  }
  if (import.cut.count() > 0) {
    how += ", " + Plural(import.cut.count(), "value", "values") + " cut";
  }
  if (command.sort) {
    how += ", sorted";
  }
  return how.empty() ? how : " (" + how.substr(2) + ")";
}

// Everything after the CSV is read and the configuration lock, if any, is held.
int ImportRead(const CsvCommand& command, const CatalogueEntry& entry, const std::string& bytes,
               const BatchStreams& io) {
  const DerivedSetNames names = DerivedSetNamesOf(entry.database_name);
  const std::string& name = names.database_name;
  const std::string file = command.file == "-" ? "standard input" : command.file;
  const CsvColumns columns = CsvColumnsOf(entry);
  const CsvImport import = ImportCsv(columns, command.import_options, bytes);
  if (!ReportConversion(name, file, import, columns, io)) {
    return exit_status::kFailure;
  }
  if (command.dry_run) {
    if (std::optional<std::string> unsaved = UnsavedEditTime(names)) {
      io.err << kReportPrefix << name << ": " << UnsavedEditVerdict(*unsaved)
             << ", which an import refuses\n";
      return exit_status::kFailure;
    }
    io.out << name << ": " << Plural(import.line_count, "line", "lines") << " from " << file
           << " would replace " << names.data_file << HowItWasDone(command, import)
           << "; nothing was changed\n";
    return exit_status::kSuccess;
  }
  EditLock edit_lock;
  if (!NoEditInTheWay(edit_lock, names, io)) {
    return exit_status::kFailure;
  }
  // Written before the data file is replaced and removed by the build, as around the edit
  // operation's save: a run stopped in between leaves it, and the next run rebuilds the set.
  const std::optional<FileIdentity> before = DataFileIdentity(names.data_file);
  RebuildNote note(name);
  FileStatus saved = WriteImportedLines(names.data_file, import, command.sort, [&] {
    return DataFileIdentity(names.data_file) == before;
  });
  if (!saved.ok()) {
    io.err << kReportPrefix << name << ": " << saved.cause << "; " << kNothingChanged << "\n";
    return exit_status::kFailure;
  }
  note.keep();
  const BuildWatch watch{StopIfSignalled, [](int) { StopIfSignalled(); }};
  PassResult built = BuildDerivedSet(names, entry, watch);
  if (!built.done()) {
    io.err << kReportPrefix << name << ": " << file << " was imported into " << names.data_file
           << ", but the index files were not rebuilt: " << PassRefusal(built, names.data_file)
           << "; the next --reindex or start of tovmu rebuilds them\n";
    return exit_status::kFailure;
  }
  io.out << name << ": " << Plural(import.line_count, "line", "lines") << " imported from " << file
         << HowItWasDone(command, import) << ", " << Plural(built.lines, "line", "lines")
         << " indexed\n";
  io.out.flush();
  for (const std::string& built_note : built.notes) {
    io.err << kReportPrefix << name << ": " << built_note << "\n";
  }
  return built.left_over ? exit_status::kFailure : exit_status::kSuccess;
}

int ImportDatabase(const CsvCommand& command, const BatchStreams& io, int input) {
  Catalogue catalogue;
  int number = 0;
  if (int refused = FindCsvDatabase(command.config_path, command.database, io, kNothingChanged,
                                    catalogue, number);
      refused != exit_status::kSuccess) {
    return refused;
  }
  std::string bytes;
  if (FileStatus read = ReadCsv(command.file, input, bytes); !read.ok()) {
    io.err << kReportPrefix << read.cause << "; " << kNothingChanged << "\n";
    return exit_status::kFailure;
  }
  if (command.dry_run) {
    return ImportRead(command, catalogue.entry(number), bytes, io);
  }
  ConfigurationLock lock;
  if (!TakeConfigurationLock(lock, command.config_path, io)) {
    return exit_status::kFailure;
  }
  // Another copy may have rewritten the file before the lock was ours: its layout counts.
  if (configuration_changed_on_disk(command.config_path, catalogue)) {
    if (int refused = FindCsvDatabase(command.config_path, command.database, io, kNothingChanged,
                                      catalogue, number);
        refused != exit_status::kSuccess) {
      return refused;
    }
  }
  return ImportRead(command, catalogue.entry(number), bytes, io);
}

}  // namespace

int RunImport(const CsvCommand& command, const BatchStreams& given, int input) {
  VisibleStreams visible(given);
  const BatchStreams& io = visible.streams();
  // A run as root on another user's configuration reads and writes only where that user could.
  ConfigurationOwnerScope acting_for;
  try {
    return ImportDatabase(command, io, input);
  } catch (const BatchInterrupted& interrupted) {
    io.out.flush();
    io.err << kReportPrefix << "ended by signal SIG" << sigabbrev_np(interrupted.signal_number())
           << "; a data file already replaced has its index files rebuilt at the next run\n";
    return exit_status::kSignalBase + interrupted.signal_number();
  }
}

}  // namespace tovmu
