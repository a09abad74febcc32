/*
 * Turns one database's data file into CSV and delivers it in two stages. The first finds the
 * database, refuses a target that is one of its own files, reads the data lines and builds the
 * whole CSV in memory; the second sends the pieces to standard output or to a file. Nothing is
 * delivered until reading and conversion have finished, so a refusal or a signal during the first
 * stage leaves the target untouched. Each stage reports its own refusal on the error stream and
 * hands back an exit status, which RunExport returns unchanged.
 */
#include "app/batch_export.h"

#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/batch_signals.h"
#include "app/csv_database.h"
#include "app/visible_streams.h"
#include "catalogue/catalogue.h"
#include "doorfiles/derived_set_names.h"
#include "files/configuration_owner.h"
#include "files/file_identity.h"
#include "files/file_path.h"
#include "files/replacement_file.h"

namespace tovmu {
namespace {

// Ends the refusal messages, so it may be used only where no CSV has been delivered.
constexpr const char* kNothingExported = "nothing was exported";

std::optional<FileIdentity> IdentityOfName(const std::string& name) {
  return IdentityOfPath(ResolveExistingPath(name));
}

// Whether FILE is the configuration file or one of the database's files (by the file itself,
// whatever name or link leads to it), which an export must never write over.
bool IsTheDatabasesFile(const std::string& file, const std::string& config_path,
                        const DerivedSetNames& names) {
  // No identity means there is no existing file to protect, so a new FILE passes.
  const std::optional<FileIdentity> target = IdentityOfName(file);
  if (!target) {
    return false;
  }
  for (const std::string* own : {&config_path, &names.data_file, &names.targets.records,
                                 &names.targets.primary_index, &names.targets.secondary_index}) {
    const std::optional<FileIdentity> theirs = IdentityOfName(*own);
    // Both numbers must match: an inode number is unique only within its own device.
    if (theirs && theirs->device == target->device && theirs->inode == target->inode) {
      return true;
    }
  }
  return false;
}

FileStatus WriteCsvFile(const std::string& file, const std::vector<std::string>& pieces) {
  ReplacementFile out;
  FileStatus status = out.create(file);
  // Stops at the first failed write, and install is then skipped, so a half-written CSV never
  // replaces an existing file.
  for (std::size_t k = 0; k < pieces.size() && status.ok(); ++k) {
    status = out.write(pieces[k]);
  }
  if (status.ok()) {
    status = out.install();
  }
  return status;
}

// The export once the database is known: its lines read and made into CSV. Reports a refusal.
int ExportDatabase(const CsvCommand& command, const CatalogueEntry& entry,
                   const BatchStreams& shown, CsvExport& exported) {
  const DerivedSetNames names = DerivedSetNamesOf(entry.database_name);
  const std::string& name = names.database_name;
  // "-" stands for standard output and has no file to compare; a file really called that can be
  // given as "./-".
  if (command.file != "-" && IsTheDatabasesFile(command.file, command.config_path, names)) {
    shown.err << kReportPrefix << name << ": " << command.file
              << " is a file of the database or the configuration file; " << kNothingExported
              << "\n";
    return exit_status::kFailure;
  }
  DataLines lines;
  // The callback throws BatchInterrupted out of the read after an ending signal; RunExport catches
  // it.
  PassResult read = ReadDataLines(names.data_file, lines, [](int) { StopIfSignalled(); });
  if (!read.done()) {
    shown.err << kReportPrefix << name << ": " << PassRefusal(read, names.data_file) << "; "
              << kNothingExported << "\n";
    return exit_status::kFailure;
  }
  const CsvColumns columns = CsvColumnsOf(entry);
  exported = ExportCsv(columns, lines, command.export_options);
  // These are warnings only: the lines stay in the CSV and the status is still kSuccess.
  for (const std::string& line : exported.unimportable.lines(columns)) {
    shown.err << kReportPrefix << name << ": " << line << "\n";
  }
  shown.err.flush();
  return exit_status::kSuccess;
}

// The CSV where the command sends it.
int DeliverExport(const CsvCommand& command, const std::string& name, const CsvExport& exported,
                  const BatchStreams& shown, std::ostream& csv_out) {
  // Standard output carries the CSV alone, so the summary line below is printed only when a file
  // was written.
  if (command.file == "-") {
    for (const std::string& piece : exported.pieces) {
      csv_out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
    csv_out.flush();
    return exit_status::kSuccess;
  }
  FileStatus written = WriteCsvFile(command.file, exported.pieces);
  if (!written.ok()) {
    shown.err << kReportPrefix << name << ": " << written.cause << "; " << kNothingExported << "\n";
    return exit_status::kFailure;
  }
  shown.out << name << ": " << exported.rows << (exported.rows == 1 ? " line" : " lines")
            << " exported to " << command.file << "\n";
  shown.out.flush();
  return exit_status::kSuccess;
}

}  // namespace

int RunExport(const CsvCommand& command, const BatchStreams& given) {
  VisibleStreams visible(given);
  const BatchStreams& shown = visible.streams();
  try {
    CsvExport exported;
    std::string name;
    {
      // A run as root on another user's configuration reads only what that user could; the
      // CSV goes where the command line, not the configuration, says, so it is written after.
      ConfigurationOwnerScope acting_for;
      Catalogue catalogue;
      int number = 0;
      if (int refused = FindCsvDatabase(command.config_path, command.database, shown,
                                        kNothingExported, catalogue, number);
          refused != exit_status::kSuccess) {
        return refused;
      }
      // Copied because the catalogue ends with this block, while the delivery still needs the name
      // for its messages.
      name = catalogue.entry(number).database_name;
      if (int refused = ExportDatabase(command, catalogue.entry(number), shown, exported);
          refused != exit_status::kSuccess) {
        return refused;
      }
    }
    // Passes given.out, not shown.out, so the CSV bytes bypass the visible form used for messages.
    return DeliverExport(command, name, exported, shown, given.out);
  } catch (const BatchInterrupted& interrupted) {
    // sigabbrev_np gives the name without its prefix: signal 2 yields "INT", printed as SIGINT,
    // and the status is kSignalBase + 2.
    shown.err << kReportPrefix << "ended by signal SIG" << sigabbrev_np(interrupted.signal_number())
              << "; " << kNothingExported << "\n";
    return exit_status::kSignalBase + interrupted.signal_number();
  }
}

}  // namespace tovmu
