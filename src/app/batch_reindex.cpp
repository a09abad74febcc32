// The reindex run: the selection by name, one database after another through the index
// builder on a display that shows nothing, and the report lines. The builder itself, its
// temporary files and its renames, are index_builder.cpp's.
#include "app/batch_reindex.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "app/batch_display.h"
#include "app/batch_signals.h"
#include "app/progress_line.h"
#include "catalogue/catalogue.h"
#include "catalogue/configuration_file.h"
#include "dbfiles/derived_files.h"
#include "dbfiles/derived_set.h"
#include "dbfiles/index_builder.h"
#include "dbfiles/rebuild_pending.h"
#include "files/ascii_case.h"
#include "files/configuration_lock.h"
#include "files/file_path.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "shell/session.h"

namespace tovmu {
namespace {

// The entries the names select, in catalogue order, each once; all of them without names.
// Unknown names are added to `unknown`.
std::vector<int> SelectDatabases(const Catalogue& catalogue, const std::vector<std::string>& names,
                                 std::vector<std::string>& unknown) {
  std::vector<bool> chosen(static_cast<std::size_t>(catalogue.database_count) + 1, names.empty());
  for (const std::string& name : names) {
    bool found = false;
    for (int i = 1; i <= catalogue.database_count; ++i) {
      if (SameIgnoringAsciiCase(name, catalogue.entry(i).database_name)) {
        chosen[static_cast<std::size_t>(i)] = true;
        found = true;
      }
    }
    if (!found) {
      unknown.push_back(name);
    }
  }
  std::vector<int> selected;
  for (int i = 1; i <= catalogue.database_count; ++i) {
    if (chosen[static_cast<std::size_t>(i)]) {
      selected.push_back(i);
    }
  }
  return selected;
}

std::string DatabaseNames(const Catalogue& catalogue) {
  if (catalogue.database_count == 0) {
    return "it lists no databases";
  }
  std::string list = "its databases are ";
  for (int i = 1; i <= catalogue.database_count; ++i) {
    list += catalogue.entry(i).database_name;
    list += i < catalogue.database_count ? ", " : "";
  }
  return list;
}

std::string WithoutPrefix(const std::string& report) {
  if (report.rfind(kReportPrefix, 0) == 0) {
    return report.substr(kReportPrefix.size());
  }
  return report;
}

// Lines in the record file just installed: one 80-byte record per data line. -1 when it cannot
// be looked at (it was installed a moment ago, so only someone else can have taken it away).
long LinesInRecordFile(const CatalogueEntry& entry) {
  struct stat info {};
  std::string path = ResolveExistingPath(DerivedFileNamesOf(entry.database_name).records);
  if (::stat(path.c_str(), &info) != 0) {
    return -1;
  }
  return static_cast<long>(static_cast<std::size_t>(info.st_size) / kRecordLength);
}

// One database through the index builder, on a machine of its own so that nothing of a failed
// build carries over to the next. Returns whether it was rebuilt; reports either way.
bool ReindexOne(const CatalogueEntry& entry, const std::string& config_path, const BatchStreams& io,
                ProgressLine& progress) {
  const std::string& name = entry.database_name;
  const std::string data_file = DataFileName(name);
  std::string failure;
  progress.start(name);
  {
    BatchDisplay display(progress);
    SystemClock clock;
    Machine machine(display, clock);
    Session session(machine);
    session.config_path = config_path;
    // The error handler stays unarmed: every failure, a missing file included, ends this
    // database's build with its cause instead of being passed over.
    try {
      switch (write_derived_files(session, entry)) {
        case BuildOutcome::kBuilt:
          break;
        case BuildOutcome::kDataFileMissing:
          failure = "the data file " + data_file + " does not exist";
          break;
        case BuildOutcome::kTooManyLines:
          failure = data_file + " has more than " + std::to_string(kMaxDataLines) +
                    " lines, the most an index can hold";
          break;
      }
    } catch (const ProgramEnd& end) {
      failure = WithoutPrefix(end.report());
    }
  }
  progress.clear();
  if (!failure.empty()) {
    DerivedFileNames files = DerivedFileNamesOf(name);
    io.out.flush();
    io.err << kReportPrefix << name << ": " << failure << "; " << files.records << ", "
           << files.primary_index << " and " << files.secondary_index
           << " were left as they were\n";
    io.err.flush();
    return false;
  }
  long lines = LinesInRecordFile(entry);
  io.out << name << ": " << (lines < 0 ? std::string("?") : std::to_string(lines))
         << (lines == 1 ? " line" : " lines") << " indexed\n";
  io.out.flush();
  return true;
}

// Everything of a reindex run after the lock is held.
int ReindexUnderLock(const std::string& config_path, const std::vector<std::string>& names,
                     const BatchStreams& io) {
  Catalogue catalogue;
  FileStatus read = read_configuration(config_path, catalogue);
  if (!read.ok()) {
    io.err << kReportPrefix << read.cause << "\n";
    return exit_status::kUsage;
  }
  std::vector<std::string> unknown;
  std::vector<int> selected = SelectDatabases(catalogue, names, unknown);
  if (!unknown.empty()) {
    for (const std::string& name : unknown) {
      io.err << kReportPrefix << "no database named \"" << name << "\" in " << config_path << "\n";
    }
    io.err << kReportPrefix << DatabaseNames(catalogue) << "; nothing was rebuilt\n";
    return exit_status::kUsage;
  }

  ProgressLine progress(io.err, io.show_progress);
  int status = exit_status::kSuccess;
  try {
    // Every set a stopped run left half replaced is made whole first, the named ones or not,
    // so that no run leaves a mixed set behind it unseen.
    for (const DerivedSetRepair& repair : repair_all_derived_sets(catalogue, StopIfSignalled)) {
      io.out.flush();
      io.err << kReportPrefix << (repair.status.ok() ? repair.report : repair.status.cause) << "\n";
      io.err.flush();
      if (!repair.status.ok()) {
        status = exit_status::kFailure;
      }
    }
    // A data file saved by a run that was stopped before its rebuild is rebuilt too.
    for (int i = 1; i <= catalogue.database_count; ++i) {
      if (rebuild_pending(catalogue.entry(i).database_name) &&
          std::find(selected.begin(), selected.end(), i) == selected.end()) {
        selected.insert(std::upper_bound(selected.begin(), selected.end(), i), i);
      }
    }
    for (int number : selected) {
      if (!ReindexOne(catalogue.entry(number), config_path, io, progress)) {
        status = exit_status::kFailure;
      }
    }
  } catch (const BatchInterrupted& interrupted) {
    progress.clear();
    io.out.flush();
    io.err << kReportPrefix << "ended by signal SIG" << sigabbrev_np(interrupted.signal_number())
           << "; the database being rebuilt was left as it was\n";
    return exit_status::kSignalBase + interrupted.signal_number();
  }
  return status;
}

}  // namespace

int RunReindex(const std::string& config_path, const std::vector<std::string>& names,
               const BatchStreams& io) {
  // The whole run holds the configuration lock, the one the interactive program holds for its
  // operations, so no database is rebuilt while another copy works on the same files. A file
  // that is not there needs no lock: the reading reports it, and nothing is written.
  struct stat info {};
  if (::stat(ResolveExistingPath(config_path).c_str(), &info) != 0) {
    return ReindexUnderLock(config_path, names, io);
  }
  ConfigurationLock lock;
  switch (lock.try_lock(config_path)) {
    case ConfigurationLock::Attempt::kTaken:
      break;
    case ConfigurationLock::Attempt::kHeldByAnother:
      io.err << kReportPrefix << "another copy of tovmu is working on " << config_path
             << "; nothing was rebuilt\n";
      return exit_status::kFailure;
    case ConfigurationLock::Attempt::kFailed:
      io.err << kReportPrefix << lock.failure().cause << "; nothing was rebuilt\n";
      return exit_status::kFailure;
  }
  return ReindexUnderLock(config_path, names, io);
}

}  // namespace tovmu
