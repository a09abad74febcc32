/*
 * Renders a run's outcome as labelled gauges and puts the text in place of the old metrics file.
 * MetricsText drives one MetricsWriter, which gathers everything in memory: a metric's heading is
 * written first and its samples follow under the same name, first the figures per database, then
 * those of the run. WriteMetricsFile hands the finished text to a ReplacementFile and stops at the
 * first step that fails.
 */
#include "app/metrics_file.h"

#include <cstdio>
#include <functional>
#include <optional>

#include "files/replacement_file.h"
#include "platform/utf8.h"

namespace tovmu {
namespace {

// The length of the valid UTF-8 sequence at the start of `text`; 0 when it is not one.
std::size_t Utf8SequenceAt(std::string_view text) {
  // Compared as unsigned, since a plain char may be signed and a lead byte such as 0xC3 would then
  // be negative. The text must not be empty, which LabelValue's loop ensures.
  auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(0);
  if (lead < 0x80) {
    return 1;
  }
  // Continuation bytes and the overlong leads 0xC0 and 0xC1 get 0. A lead above 0xF4 falls through
  // to 3 here and is turned down by the next test, which also stops a cut-off sequence from being
  // read past its end.
  std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || text.size() < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      return 0;
    }
  }
  // No overlong forms, no surrogates, nothing past U+10FFFF.
  unsigned char second = byte(1);
  // The second byte alone decides these: E0 80 would be overlong, ED A0 starts the surrogate
  // U+D800, and F4 90 would be U+110000.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
    return 0;
  }
  return length;
}

// A bad byte costs only itself: for C3 41 the C3 becomes U+FFFD and reading resumes at 41, which
// stays "A".
std::string LabelValue(std::string_view text) {
  std::string escaped;
  while (!text.empty()) {
    std::size_t length = Utf8SequenceAt(text);
    if (length == 0) {
      AppendUtf8(escaped, 0xFFFD);
      text.remove_prefix(1);
      continue;
    }
    // Looking at the first byte is enough, because a longer sequence starts at 0x80 or above and
    // cannot match the three escaped characters.
    char c = text.front();
    if (c == '\\') {
      escaped += "\\\\";
    } else if (c == '"') {
      escaped += "\\\"";
    } else if (c == '\n') {
      escaped += "\\n";
    } else {
      escaped.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return escaped;
}

std::string Number(double value) {
  char text[40] = {};
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// Written from the integers, as a double cannot hold today's epoch seconds to the nanosecond. The
// padding to nine digits matters: 5000000 ns is ".005000000", and unpadded it would read as half a
// second.
std::string Seconds(const std::timespec& time) {
  char text[40] = {};
  std::snprintf(text, sizeof text, "%lld.%09ld", static_cast<long long>(time.tv_sec),
                static_cast<long>(time.tv_nsec));
  return text;
}

// Call metric() before its samples: sample() repeats the last name given. The configuration and
// mode labels are escaped once and shared by every sample.
class MetricsWriter {
 public:
  explicit MetricsWriter(const RunOutcome& outcome)
      : labels_("configuration=\"" + LabelValue(outcome.configuration) + "\",mode=\"" +
                (outcome.reindex ? "reindex" : "check") + "\"") {}

  void metric(const char* name, const char* help) {
    text_ += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " gauge\n";
    name_ = name;
  }
  void sample(const std::string& value, const std::string* database = nullptr) {
    text_ += name_ + "{" + labels_;
    if (database != nullptr) {
      text_ += ",database=\"" + LabelValue(*database) + "\"";
    }
    text_ += "} " + value + "\n";
  }
  // Moves the text out, so it can be called only on a writer that is being given up.
  std::string text() && { return std::move(text_); }

 private:
  std::string labels_;
  std::string name_;
  std::string text_;
};

// One metric with a sample per database that has the value.
void PerDatabase(MetricsWriter& writer, const RunOutcome& outcome, const char* name,
                 const char* help,
                 const std::function<std::optional<std::string>(const DatabaseOutcome&)>& value) {
  writer.metric(name, help);
  for (const DatabaseOutcome& database : outcome.databases) {
    // No value means no sample; a 0 would read as a time in 1970. The metric's heading is written
    // all the same.
    if (std::optional<std::string> shown = value(database)) {
      writer.sample(*shown, &database.name);
    }
  }
}

std::optional<std::string> SecondsOrNothing(const std::optional<std::timespec>& time) {
  return time ? std::optional(Seconds(*time)) : std::nullopt;
}

}  // namespace

// The databases are gone through once per metric, not once in all, because the format wants a
// metric's samples together under its heading.
std::string MetricsText(const RunOutcome& outcome) {
  MetricsWriter writer(outcome);
  // The sample is the enumerator's own number, so the values of Severity are part of the file's
  // format.
  PerDatabase(
      writer, outcome, "tovmu_database_status",
      "The database's state: 0 OK, 1 warning (stale, kept copies, an unsaved edit), 2 "
      "critical (differs, interrupted, missing, not rebuilt).",
      [](const DatabaseOutcome& d) { return std::to_string(static_cast<int>(d.severity())); });
  PerDatabase(writer, outcome, "tovmu_database_lines",
              "The data lines of the database that the run read or indexed.",
              [](const DatabaseOutcome& d) { return std::to_string(d.lines); });
  PerDatabase(writer, outcome, "tovmu_set_build_time_seconds",
              "When the database's derived files were built (the oldest of the three), in "
              "seconds since the epoch.",
              [](const DatabaseOutcome& d) { return SecondsOrNothing(d.times.set); });
  PerDatabase(writer, outcome, "tovmu_data_file_time_seconds",
              "When the database's data file last changed, in seconds since the epoch.",
              [](const DatabaseOutcome& d) { return SecondsOrNothing(d.times.data_file); });
  writer.metric("tovmu_run_status",
                "The run's state: 0 OK, 1 warning, 2 critical, 3 unknown (it did not get "
                "through).");
  writer.sample(std::to_string(static_cast<int>(outcome.severity())));
  writer.metric("tovmu_run_databases", "The databases the run looked at.");
  writer.sample(std::to_string(outcome.databases.size()));
  writer.metric("tovmu_run_time_seconds", "When the run ended, in seconds since the epoch.");
  writer.sample(Seconds(outcome.ended));
  writer.metric("tovmu_run_duration_seconds", "How long the run took, in seconds.");
  writer.sample(Number(SecondsOf(outcome.ended) - SecondsOf(outcome.started)));
  return std::move(writer).text();
}

FileStatus WriteMetricsFile(const std::string& path, const RunOutcome& outcome) {
  ReplacementFile file;
  FileStatus status = file.create(path, LinkRule::kReplaceLink);
  // Installing comes only after a complete write, so a failed one never takes the old file's
  // place; the first failure is what the caller gets.
  if (status.ok()) {
    status = file.write(MetricsText(outcome));
  }
  if (status.ok()) {
    status = file.install();
  }
  return status;
}

}  // namespace tovmu
