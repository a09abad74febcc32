#include "app/nagios_report.h"

#include "catalogue/catalogue.h"
#include "doorfiles/derived_files.h"
#include "platform/visible_text.h"

namespace tovmu {
namespace {

// A name as the line may hold it: one line, no "|".
std::string ShownName(const std::string& name) {
  std::string shown = VisibleText(name);
  for (char& c : shown) {
    if (c == '|') {
      c = '/';
    }
  }
  return shown;
}

// A label in single quotes: a quote doubled, "=" (which no label may hold) as "_".
std::string QuotedLabel(const std::string& label) {
  std::string quoted = "'";
  for (char c : ShownName(label)) {
    if (c == '\'') {
      quoted += "''";
    } else {
      quoted += c == '=' ? '_' : c;
    }
  }
  return quoted + "'";
}

std::string Findings(const DatabaseOutcome& database) {
  std::string words;
  for (Finding finding : database.findings) {
    if (SeverityOf(finding) != Severity::kOk) {
      words += words.empty() ? "" : ", ";
      words += FindingWord(finding);
    }
  }
  return words;
}

std::string Text(const RunOutcome& outcome) {
  if (outcome.stop != RunStop::kNone) {
    return ShownName(outcome.stop_cause);
  }
  std::size_t count = outcome.databases.size();
  std::string text = std::to_string(count) + (count == 1 ? " database" : " databases");
  std::string problems;
  for (const DatabaseOutcome& database : outcome.databases) {
    if (database.severity() != Severity::kOk) {
      problems += "; " + ShownName(database.name) + ": " + Findings(database);
    }
  }
  if (!problems.empty()) {
    return text + problems;
  }
  return text + (count == 0 ? "" : count == 1 ? ", its set whole" : ", every set whole");
}

std::string PerformanceData(const RunOutcome& outcome) {
  std::string data = "databases=" + std::to_string(outcome.databases.size()) + ";;;0;" +
                     std::to_string(kMaxDatabases);
  // Appended piece by piece: GCC 12 at -O3 takes a text put in front of a temporary string for
  // an overlapping copy (-Wrestrict), a known false positive.
  for (const DatabaseOutcome& database : outcome.databases) {
    data += ' ';
    data += QuotedLabel(database.name + " lines");
    data += '=';
    data += std::to_string(database.lines);
    data += ";;;0;";
    data += std::to_string(kMaxDataLines);
  }
  return data;
}

}  // namespace

std::string NagiosLine(const RunOutcome& outcome) {
  std::string line =
      "TOVMU " + std::string(SeverityWord(outcome.severity())) + " - " + Text(outcome);
  if (outcome.stop == RunStop::kNone) {
    line += " | " + PerformanceData(outcome);
  }
  return line + "\n";
}

std::string NagiosUnknownLine(const std::string& cause) {
  RunOutcome unknown;
  unknown.stop = RunStop::kUnusable;
  unknown.stop_cause = cause;
  return NagiosLine(unknown);
}

int NagiosStatus(const RunOutcome& outcome) {
  return static_cast<int>(outcome.severity());
}

}  // namespace tovmu
