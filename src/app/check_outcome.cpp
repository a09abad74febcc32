/*
 * Names findings and severities, and ranks what a run found. Each database keeps its findings
 * sorted with the worst in front, so that front one alone gives the database's severity. The run's
 * severity is the highest of these, unless the cause that stopped the run decides it first.
 */
#include "app/check_outcome.h"

#include <algorithm>

namespace tovmu {

std::string_view SeverityWord(Severity severity) {
  switch (severity) {
    case Severity::kOk:
      return "OK";
    case Severity::kWarning:
      return "WARNING";
    case Severity::kCritical:
      return "CRITICAL";
    case Severity::kUnknown:
      break;
  }
  return "UNKNOWN";
}

std::string_view FindingWord(Finding finding) {
  switch (finding) {
    case Finding::kMissingDataFile:
      return "missing-data-file";
    case Finding::kBadDataFile:
      return "bad-data-file";
    case Finding::kMissingSet:
      return "missing-set";
    case Finding::kUnreadableSet:
      return "unreadable-set";
    case Finding::kInterrupted:
      return "interrupted";
    case Finding::kDiffers:
      return "differs";
    case Finding::kNotRebuilt:
      return "not-rebuilt";
    case Finding::kStale:
      return "stale";
    case Finding::kKeptCopies:
      return "kept-copies";
    case Finding::kUnsavedEdit:
      return "unsaved-edit";
    case Finding::kWhole:
      return "whole";
    case Finding::kRebuilt:
      break;
  }
  return "rebuilt";
}

Severity SeverityOf(Finding finding) {
  // Both comparisons rest on the order in which Finding is declared, so a new enumerator must
  // stand among those of its own severity. kStale, the first after kNotRebuilt, comes out as a
  // warning, and kWhole, just past kUnsavedEdit, as OK.
  if (finding <= Finding::kNotRebuilt) {
    return Severity::kCritical;
  }
  return finding <= Finding::kUnsavedEdit ? Severity::kWarning : Severity::kOk;
}

void DatabaseOutcome::add(Finding finding) {
  auto at = std::lower_bound(findings.begin(), findings.end(), finding);
  // Adding kStale to {kDiffers, kKeptCopies} puts it between the two; adding it again finds it at
  // `at` and changes nothing.
  if (at == findings.end() || *at != finding) {
    findings.insert(at, finding);
  }
}

Severity RunOutcome::severity() const {
  switch (stop) {
    case RunStop::kNone:
      break;
    case RunStop::kLocked:
      return Severity::kCritical;
    case RunStop::kUnusable:
    case RunStop::kTimedOut:
    case RunStop::kSignalled:
      return Severity::kUnknown;
  }
  // Starting at kOk makes a run that listed no databases, and was not stopped, count as OK.
  Severity worst = Severity::kOk;
  for (const DatabaseOutcome& database : databases) {
    worst = std::max(worst, database.severity());
  }
  return worst;
}

std::timespec RealTimeNow() {
  std::timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

}  // namespace tovmu
