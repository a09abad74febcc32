// What a batch run found, gathered into plain records before anything is rendered: each
// database's findings (worst first) with its lines and times and the plain report's words, and
// what stopped the run itself. The four ways a run is shown each render these records: the
// plain lines (batch_check.cpp, batch_reindex.cpp), the monitoring plugin's line
// (nagios_report.h), the JSON document (json_report.h) and the metrics file (metrics_file.h).
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "doorfiles/set_times.h"

namespace tovmu {

// A monitoring plugin's statuses, in their order and with their numbers.
enum class Severity { kOk = 0, kWarning = 1, kCritical = 2, kUnknown = 3 };

// "OK", "WARNING", "CRITICAL", "UNKNOWN".
std::string_view SeverityWord(Severity severity);

// One thing a run found of a database, from the worst to the best.
enum class Finding {
  kMissingDataFile,  // the data file does not exist
  kBadDataFile,      // it cannot be read, or holds more lines than an index can
  kMissingSet,       // a derived file is missing
  kUnreadableSet,    // a derived file cannot be read
  kInterrupted,      // a run was stopped while it replaced the set
  kDiffers,          // a derived file is not what the data file gives
  kNotRebuilt,       // --reindex: the build failed, the old files stay
  kStale,            // the data file changed after the set was built
  kKeptCopies,       // copies of old files stay beside a whole set
  kUnsavedEdit,      // an edit kept only in its recovery copy
  kWhole,            // --check: the set is what the data file gives
  kRebuilt,          // --reindex: the set was built
};

// The finding's word in the JSON document and the plugin's line: "missing-data-file",
// "bad-data-file", "missing-set", "unreadable-set", "interrupted", "differs", "not-rebuilt",
// "stale", "kept-copies", "unsaved-edit", "whole", "rebuilt".
std::string_view FindingWord(Finding finding);

// Critical down to kNotRebuilt, a warning down to kUnsavedEdit, otherwise OK.
Severity SeverityOf(Finding finding);

struct DatabaseOutcome {
  std::string name;               // as the configuration file has it
  std::vector<Finding> findings;  // worst first, each once; never empty once gathered
  int lines = 0;                  // data lines read or indexed
  SetTimes times;
  std::string detail;  // the plain report's words after "NAME: " (the causes)

  // Adds a finding in its place.
  void add(Finding finding);
  Finding status() const { return findings.empty() ? Finding::kWhole : findings.front(); }
  Severity severity() const { return SeverityOf(status()); }
};

// What kept a run from its end: nothing, a configuration file (or a command line) it could not
// use, its time limit, an ending signal, the configuration's lock held by another copy.
enum class RunStop { kNone, kUnusable, kTimedOut, kSignalled, kLocked };

struct RunOutcome {
  bool reindex = false;  // --reindex; otherwise --check
  std::string configuration;
  std::vector<DatabaseOutcome> databases;  // those gathered, in catalogue order
  RunStop stop = RunStop::kNone;
  std::string stop_cause;  // the words for the stop, without the program's prefix
  std::timespec started{};
  std::timespec ended{};

  // The worst of the databases' severities; UNKNOWN for a run that did not get through (one
  // stopped by another copy's lock: CRITICAL, its databases not rebuilt).
  Severity severity() const;
};

// The system's real time now, for the run's times.
std::timespec RealTimeNow();

}  // namespace tovmu
