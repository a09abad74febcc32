/*
 * Turns a finished RunOutcome into JSON text without touching a file or stream. Helpers make the
 * values for databases, optional times and the stop reason; JsonReport nests them in one
 * insertion-ordered object and serialises it once, so escaping and invalid bytes are dealt with in
 * that single dump.
 */
#include "app/json_report.h"

#include <nlohmann/json.hpp>

namespace tovmu {
namespace {

// Keys in the order written, so that "schema" comes first for whoever reads the document.
using Json = nlohmann::ordered_json;

std::string Lower(std::string_view word) {
  std::string lower(word);
  for (char& c : lower) {
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return lower;
}

// An absent time keeps its key with null, so it cannot be taken for second 0.
Json TimeOrNull(const std::optional<std::timespec>& time) {
  return time ? Json(SecondsOf(*time)) : Json(nullptr);
}

// kNone shares the last return only to complete the switch; JsonReport rules it out before asking
// for a reason.
std::string_view StopReason(RunStop stop) {
  switch (stop) {
    case RunStop::kUnusable:
      return "unusable";
    case RunStop::kTimedOut:
      return "timed-out";
    case RunStop::kSignalled:
      return "signalled";
    case RunStop::kLocked:
    case RunStop::kNone:
      break;
  }
  return "locked";
}

Json Database(const DatabaseOutcome& database) {
  // Made an array explicitly: a default Json is null, while an empty list has to come out as [].
  Json findings = Json::array();
  for (Finding finding : database.findings) {
    findings.push_back(FindingWord(finding));
  }
  return {{"name", database.name},
          {"status", FindingWord(database.status())},
          {"severity", Lower(SeverityWord(database.severity()))},
          {"findings", std::move(findings)},
          {"lines", database.lines},
          {"set_time", TimeOrNull(database.times.set)},
          {"data_file_time", TimeOrNull(database.times.data_file)},
          {"detail", database.detail}};
}

}  // namespace

std::string JsonReport(const RunOutcome& outcome) {
  Json databases = Json::array();
  for (const DatabaseOutcome& database : outcome.databases) {
    databases.push_back(Database(database));
  }
  Json stop = outcome.stop == RunStop::kNone
                  ? Json(nullptr)
                  : Json{{"reason", StopReason(outcome.stop)}, {"cause", outcome.stop_cause}};
  Json document = {{"schema", kJsonSchema},
                   {"mode", outcome.reindex ? "reindex" : "check"},
                   {"configuration", outcome.configuration},
                   {"status", Lower(SeverityWord(outcome.severity()))},
                   {"started", SecondsOf(outcome.started)},
                   {"ended", SecondsOf(outcome.ended)},
                   {"stop", std::move(stop)},
                   {"databases", std::move(databases)}};
  // With the library's default handler, a byte that is not UTF-8 would throw and no report would
  // come out.
  return document.dump(2, ' ', true, Json::error_handler_t::replace) + "\n";
}

}  // namespace tovmu
