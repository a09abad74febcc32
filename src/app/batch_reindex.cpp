// The reindex run: the selection by name, the repair of interrupted sets, the databases rebuilt
// side by side with the signal check and the progress line, and the report lines. The build
// itself, its temporary files and its renames, are doorfiles/derived_build.cpp's; its threads
// doorfiles/parallel_rebuild.cpp's.
#include "app/batch_reindex.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/batch_signals.h"
#include "app/check_outcome.h"
#include "app/progress_line.h"
#include "app/run_report.h"
#include "app/visible_streams.h"
#include "catalogue/catalogue.h"
#include "catalogue/configuration_file.h"
#include "doorfiles/derived_set.h"
#include "doorfiles/derived_set_names.h"
#include "doorfiles/parallel_rebuild.h"
#include "doorfiles/rebuild_pending.h"
#include "doorfiles/record_pass.h"
#include "doorfiles/set_times.h"
#include "doorfiles/unsaved_edits.h"
#include "files/ascii_case.h"
#include "files/configuration_lock.h"
#include "files/configuration_owner.h"
#include "operations/edit_recovery.h"
#include "platform/program_end.h"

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

// What the build of one database, whose names are `names`, came to: every failure, a missing
// file included, with its cause on standard error; a rebuild on standard output, what the build
// noted on standard error. Its outcome says whether it was rebuilt with nothing left over (a
// copy of an old file that could not be removed counts against it, so that cron's mail tells
// the operator).
DatabaseOutcome ReportBuilt(const DerivedSetNames& names, const PassResult& built,
                            const BatchStreams& io) {
  const std::string& name = names.database_name;
  DatabaseOutcome outcome;
  outcome.name = name;
  outcome.lines = built.lines;
  if (!built.done()) {
    const DerivedFileNames& files = names.targets;
    outcome.add(Finding::kNotRebuilt);
    outcome.detail = PassRefusal(built, names.data_file) + "; " + files.records + ", " +
                     files.primary_index + " and " + files.secondary_index +
                     " were left as they were";
    io.out.flush();
    io.err << kReportPrefix << name << ": " << outcome.detail << "\n";
    io.err.flush();
    return outcome;
  }
  outcome.add(Finding::kRebuilt);
  outcome.detail =
      std::to_string(built.lines) + (built.lines == 1 ? " line" : " lines") + " indexed";
  io.out << name << ": " << outcome.detail << "\n";
  io.out.flush();
  for (const std::string& note : built.notes) {
    io.err << kReportPrefix << name << ": " << note << "\n";
    outcome.detail += "; " + note;
  }
  io.err.flush();
  if (built.left_over) {
    outcome.add(Finding::kKeptCopies);
  }
  return outcome;
}

// The selected databases rebuilt side by side (doorfiles/parallel_rebuild.h), with the
// progress line showing the lines read by all of them together, then reported in catalogue
// order into `outcome`. A signal stops every build in flight, each leaving its set as it was;
// the databases rebuilt before it are reported all the same, then the signal is rethrown,
// `in_flight` saying how many builds it stopped.
int RebuildSelected(const std::vector<SetRebuild>& sets, const BatchStreams& io,
                    ProgressLine& progress, int& in_flight, RunOutcome& outcome) {
  if (sets.empty()) {
    return exit_status::kSuccess;
  }
  const int count = static_cast<int>(sets.size());
  progress.start(count == 1 ? sets.front().names.database_name
                            : std::to_string(count) + " databases");
  SideBySideResult rebuilt =
      RebuildSetsSideBySide(sets, RebuildThreadsFor(count), StopIfSignalled,
                            [&progress](int lines) { progress.update(lines); });
  progress.clear();
  int status = exit_status::kSuccess;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    if (!rebuilt.built[i]) {
      continue;
    }
    const DerivedSetNames& names = sets[i].names;
    DatabaseOutcome& database =
        outcome.databases.emplace_back(ReportBuilt(names, *rebuilt.built[i], io));
    if (database.status() != Finding::kRebuilt) {
      status = exit_status::kFailure;
    }
    // The copy is the operator's to take or throw away at the next edit; the build indexed
    // the data file as it stands on disk.
    if (std::optional<std::string> unsaved = UnsavedEditTime(names)) {
      std::string words = UnsavedEditVerdict(*unsaved) + " not indexed and left for the next edit";
      io.out << names.database_name << ": " << words << "\n";
      io.out.flush();
      database.add(Finding::kUnsavedEdit);
      database.detail += "; " + words;
    }
    database.times = SetTimesOf(names);
  }
  if (rebuilt.stopped) {
    in_flight = rebuilt.in_flight;
    std::rethrow_exception(rebuilt.stopped);
  }
  return status;
}

// The configuration file read and checked as the start-up does, and the names looked up in
// it; a refusal is reported and gives the run's status (kUsage), nothing having been done.
int ReadAndSelect(const std::string& config_path, const std::vector<std::string>& names,
                  const BatchStreams& io, Catalogue& catalogue, std::vector<int>& selected,
                  std::string& refusal) {
  FileStatus read = read_configuration(config_path, catalogue);
  if (!read.ok()) {
    io.err << kReportPrefix << read.cause << "\n";
    refusal = read.cause;
    return exit_status::kUsage;
  }
  std::vector<std::string> unknown;
  selected = SelectDatabases(catalogue, names, unknown);
  if (!unknown.empty()) {
    for (const std::string& name : unknown) {
      io.err << kReportPrefix << "no database named \"" << name << "\" in " << config_path << "\n";
    }
    refusal = DatabaseNames(catalogue) + "; nothing was rebuilt";
    io.err << kReportPrefix << refusal << "\n";
    refusal = "no database named \"" + unknown.front() + "\" in " + config_path + "; " + refusal;
    return exit_status::kUsage;
  }
  return exit_status::kSuccess;
}

// Everything of a reindex run after the lock is held, on the catalogue read and the databases
// selected.
int ReindexUnderLock(const Catalogue& catalogue, std::vector<int> selected, const BatchStreams& io,
                     std::ostream& progress_stream, RunOutcome& outcome) {
  ProgressLine progress(progress_stream, io.show_progress);
  int status = exit_status::kSuccess;
  int in_flight = 0;  // the builds a signal stopped
  // Each database's names, worked out once for the whole walk: entry i's at i - 1.
  const std::vector<DerivedSetNames> sets = DerivedSetNamesOf(catalogue);
  auto names_of = [&sets](int number) -> const DerivedSetNames& {
    return sets[static_cast<std::size_t>(number - 1)];
  };
  try {
    // Every set a stopped run left half replaced is made whole first, the named ones or not,
    // so that no run leaves a mixed set behind it unseen.
    for (const DerivedSetRepair& repair : repair_all_derived_sets(sets, StopIfSignalled)) {
      io.out.flush();
      io.err << kReportPrefix << (repair.status.ok() ? repair.report : repair.status.cause) << "\n";
      io.err.flush();
      if (!repair.status.ok()) {
        status = exit_status::kFailure;
      }
    }
    // A data file saved by a run that was stopped before its rebuild is rebuilt too.
    for (int i = 1; i <= catalogue.database_count; ++i) {
      if (rebuild_pending(names_of(i)) &&
          std::find(selected.begin(), selected.end(), i) == selected.end()) {
        selected.insert(std::upper_bound(selected.begin(), selected.end(), i), i);
      }
    }
    std::vector<SetRebuild> rebuilds;
    rebuilds.reserve(selected.size());
    for (int number : selected) {
      rebuilds.push_back({catalogue.entry(number), names_of(number)});
    }
    if (RebuildSelected(rebuilds, io, progress, in_flight, outcome) != exit_status::kSuccess) {
      status = exit_status::kFailure;
    }
  } catch (const BatchInterrupted& interrupted) {
    progress.clear();
    io.out.flush();
    outcome.stop = RunStop::kSignalled;
    outcome.stop_cause =
        std::string("ended by signal SIG") + sigabbrev_np(interrupted.signal_number()) +
        (in_flight > 1 ? "; the " + std::to_string(in_flight) +
                             " databases being rebuilt were left as they were"
                       : std::string("; the database being rebuilt was left as it was"));
    io.err << kReportPrefix << outcome.stop_cause << "\n";
    return exit_status::kSignalBase + interrupted.signal_number();
  }
  return status;
}

}  // namespace

namespace {

// The whole run into `outcome`, on the streams the report goes to. Returns its plain status.
int ReindexAll(const std::string& config_path, const std::vector<std::string>& names,
               const BatchStreams& io, std::ostream& progress_stream, RunOutcome& outcome) {
  // The file is read and the names looked up before the lock is taken: a run that refuses them
  // does nothing, and leaves no lock file behind either (one made is never removed, see
  // files/configuration_lock.h).
  Catalogue catalogue;
  std::vector<int> selected;
  auto refused = [&outcome](int status, std::string cause, RunStop stop = RunStop::kUnusable) {
    outcome.stop = stop;
    outcome.stop_cause = std::move(cause);
    return status;
  };
  std::string refusal;
  if (int status = ReadAndSelect(config_path, names, io, catalogue, selected, refusal);
      status != exit_status::kSuccess) {
    return refused(status, refusal);
  }
  // The whole run holds the configuration lock, the one the interactive program holds for its
  // operations, so no database is rebuilt while another copy works on the same files.
  ConfigurationLock lock;
  switch (lock.try_lock(config_path)) {
    case ConfigurationLock::Attempt::kTaken:
      break;
    case ConfigurationLock::Attempt::kHeldByAnother: {
      std::string cause =
          "another copy of tovmu is working on " + config_path + "; nothing was rebuilt";
      io.err << kReportPrefix << cause << "\n";
      return refused(exit_status::kFailure, cause, RunStop::kLocked);
    }
    case ConfigurationLock::Attempt::kFailed: {
      std::string cause = lock.failure().cause + "; nothing was rebuilt";
      io.err << kReportPrefix << cause << "\n";
      return refused(exit_status::kFailure, cause, RunStop::kLocked);
    }
  }
  // Another copy may have rewritten the file before the lock was ours: what it wrote counts.
  if (configuration_changed_on_disk(config_path, catalogue)) {
    if (int status = ReadAndSelect(config_path, names, io, catalogue, selected, refusal);
        status != exit_status::kSuccess) {
      return refused(status, refusal);
    }
  }
  return ReindexUnderLock(catalogue, std::move(selected), io, progress_stream, outcome);
}

}  // namespace

int RunReindex(const std::string& config_path, const std::vector<std::string>& names,
               const BatchStreams& given, const BatchOptions& options) {
  VisibleStreams visible(given);
  const BatchStreams& shown = visible.streams();
  // The plain lines go out as the run goes; a report in another form is the only thing on
  // standard output, written at the end.
  std::ostream discarded(nullptr);
  const BatchStreams io{options.format == ReportFormat::kPlain ? shown.out : discarded, shown.err,
                        shown.show_progress};
  RunOutcome outcome;
  outcome.reindex = true;
  outcome.configuration = config_path;
  outcome.started = RealTimeNow();
  int status = exit_status::kSuccess;
  {
    // A run as root on another user's configuration reads and writes only where that user
    // could; the metrics file, which the command line names, is written after, as the one who
    // runs it.
    ConfigurationOwnerScope acting_for;
    status = ReindexAll(config_path, names, io, visible.progress_stream(), outcome);
  }
  outcome.ended = RealTimeNow();
  return FinishRun(outcome, options, shown, status);
}

}  // namespace tovmu
