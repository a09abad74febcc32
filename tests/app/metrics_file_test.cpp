// The metrics file of --check and --reindex, read back by a parser of the Prometheus text
// format written from its rules (HELP and TYPE before a metric's samples, each sample a name,
// labels in braces with their values escaped, a value, lines ended by a line feed): its
// figures against what the run found, the escapes of awkward names, the file replaced whole
// while a reader reads it in a loop, a file that cannot be written, and --reindex's figures
// and JSON document.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/batch_check.h"
#include "app/batch_reindex.h"
#include "harness/batch_fixture.h"
#include "harness/configuration_fixture.h"
#include "harness/json_schema_check.h"

namespace tovmu {
namespace {

using testing::BatchDatabases;
using testing::FixtureDatabase;
using testing::ProgramOutcome;
using testing::RunBatchMode;
using testing::ScratchDirectory;

struct Sample {
  std::string name;
  std::map<std::string, std::string> labels;
  double value = 0;
};

struct Exposition {
  std::vector<Sample> samples;
  std::map<std::string, std::string> types;  // metric name: its TYPE
  std::vector<std::string> problems;         // empty when the text keeps the format

  // The value of the sample of `name` whose labels include `database` (or that has no
  // database label when it is empty); nothing when there is none.
  std::optional<double> value(const std::string& name, const std::string& database = "") const {
    for (const Sample& sample : samples) {
      auto found = sample.labels.find("database");
      bool match = database.empty() ? found == sample.labels.end()
                                    : found != sample.labels.end() && found->second == database;
      if (sample.name == name && match) {
        return sample.value;
      }
    }
    return std::nullopt;
  }
};

bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}
bool IsNamePart(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9');
}

std::string NameAt(const std::string& line, std::size_t& at) {
  std::size_t start = at;
  if (at < line.size() && IsNameStart(line[at])) {
    while (at < line.size() && IsNamePart(line[at])) {
      ++at;
    }
  }
  return line.substr(start, at - start);
}

// A label value from its opening quote; false when it is not escaped as the format says.
bool LabelValueAt(const std::string& line, std::size_t& at, std::string& value) {
  if (at >= line.size() || line[at] != '"') {
    return false;
  }
  for (++at; at < line.size(); ++at) {
    char c = line[at];
    if (c == '"') {
      ++at;
      return true;
    }
    if (c == '\\') {
      if (++at == line.size()) {
        return false;
      }
      char escaped = line[at];
      if (escaped == 'n') {
        value += '\n';
      } else if (escaped == '\\' || escaped == '"') {
        value += escaped;
      } else {
        return false;
      }
      continue;
    }
    value += c;
  }
  return false;
}

std::optional<Sample> SampleOf(const std::string& line) {
  Sample sample;
  std::size_t at = 0;
  sample.name = NameAt(line, at);
  if (sample.name.empty()) {
    return std::nullopt;
  }
  if (at < line.size() && line[at] == '{') {
    ++at;
    while (at < line.size() && line[at] != '}') {
      std::string label = NameAt(line, at);
      std::string value;
      if (label.empty() || at >= line.size() || line[at++] != '=' ||
          !LabelValueAt(line, at, value) || sample.labels.contains(label)) {
        return std::nullopt;
      }
      sample.labels[label] = value;
      if (at < line.size() && line[at] == ',') {
        ++at;
      }
    }
    if (at++ >= line.size()) {
      return std::nullopt;
    }
  }
  if (at >= line.size() || line[at++] != ' ') {
    return std::nullopt;
  }
  std::string number = line.substr(at);
  std::size_t used = 0;
  try {
    sample.value = std::stod(number, &used);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return used == number.size() ? std::optional(sample) : std::nullopt;
}

Exposition Parse(const std::string& text) {
  Exposition parsed;
  if (text.empty() || text.back() != '\n') {
    parsed.problems.push_back("the last line does not end in a line feed");
  }
  std::map<std::string, bool> helped;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.rfind("# HELP ", 0) == 0 || line.rfind("# TYPE ", 0) == 0) {
      std::size_t at = 7;
      std::string name = NameAt(line, at);
      if (name.empty() || at >= line.size() || line[at] != ' ') {
        parsed.problems.push_back("bad comment: " + line);
      } else if (line[2] == 'H') {
        helped[name] = true;
      } else if (parsed.types.contains(name)) {
        parsed.problems.push_back("a second TYPE of " + name);
      } else {
        parsed.types[name] = line.substr(at + 1);
      }
      continue;
    }
    std::optional<Sample> sample = SampleOf(line);
    if (!sample) {
      parsed.problems.push_back("not a sample: " + line);
      continue;
    }
    if (!parsed.types.contains(sample->name) || !helped[sample->name]) {
      parsed.problems.push_back("a sample before its HELP and TYPE: " + line);
    }
    parsed.samples.push_back(*sample);
  }
  return parsed;
}

ProgramOutcome CheckWithMetrics(const std::string& path,
                                ReportFormat format = ReportFormat::kPlain) {
  BatchOptions options;
  options.format = format;
  options.metrics_path = path;
  return RunBatchMode(
      [&](const BatchStreams& streams) { return RunCheck("t.cfg", streams, options); });
}

class MetricsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteBatchFiles(dir_, databases_, 30);
    ASSERT_EQ(RunBatchMode([](const BatchStreams& streams) {
                return RunReindex("t.cfg", {}, streams);
              }).status,
              0);
  }

  ScratchDirectory dir_;
  std::vector<FixtureDatabase> databases_ = BatchDatabases();
};

TEST_F(MetricsFileTest, TheCheckWritesItsFiguresInTheTextFormat) {
  std::filesystem::remove(dir_.path() / "Tools.idx");
  ProgramOutcome run = CheckWithMetrics("tovmu.prom");
  EXPECT_EQ(run.status, 1);
  Exposition parsed = Parse(dir_.read("tovmu.prom"));
  EXPECT_EQ(parsed.problems, std::vector<std::string>{});
  for (const auto& [name, type] : parsed.types) {
    EXPECT_EQ(type, "gauge") << name;
  }
  EXPECT_EQ(parsed.value("tovmu_database_status", "PROD"), 0);
  EXPECT_EQ(parsed.value("tovmu_database_status", "Tools"), 2);
  EXPECT_EQ(parsed.value("tovmu_database_status", "PAINT.V2"), 0);
  EXPECT_EQ(parsed.value("tovmu_database_lines", "PAINT.V2"), 30);
  EXPECT_EQ(parsed.value("tovmu_run_status"), 2);
  EXPECT_EQ(parsed.value("tovmu_run_databases"), 3);
  EXPECT_FALSE(parsed.value("tovmu_set_build_time_seconds", "Tools")) << "a file is missing";
  struct stat info {};
  ASSERT_EQ(::stat((dir_.path() / "PROD.TXT").c_str(), &info), 0);
  EXPECT_NEAR(*parsed.value("tovmu_data_file_time_seconds", "PROD"),
              static_cast<double>(info.st_mtim.tv_sec) + info.st_mtim.tv_nsec / 1e9, 1e-6);
  ASSERT_TRUE(parsed.value("tovmu_set_build_time_seconds", "PROD"));
  EXPECT_GE(*parsed.value("tovmu_set_build_time_seconds", "PROD"),
            *parsed.value("tovmu_data_file_time_seconds", "PROD"))
      << "a build leaves its set not stale";
  EXPECT_GE(*parsed.value("tovmu_run_duration_seconds"), 0);
  EXPECT_GE(*parsed.value("tovmu_run_time_seconds"),
            *parsed.value("tovmu_data_file_time_seconds", "PROD"));
  for (const Sample& sample : parsed.samples) {
    EXPECT_EQ(sample.labels.at("configuration"), "t.cfg");
    EXPECT_EQ(sample.labels.at("mode"), "check");
  }
}

TEST(MetricsFileEdgeTest, AwkwardNamesAreEscapedAsTheFormatSays) {
  ScratchDirectory dir;
  const std::string name = "A \"q\" back\\slash\x1b\x82";
  dir.write("t.cfg", testing::ConfigurationText({testing::NarrowDatabase(name)}));
  dir.write(name + ".TXT", "abcdefghi\r\n");
  CheckWithMetrics("m.prom");
  const std::string text = dir.read("m.prom");
  EXPECT_NE(text.find("database=\"A \\\"q\\\" back\\\\slash\x1b\xef\xbf\xbd\""), std::string::npos)
      << text;
  Exposition parsed = Parse(text);
  EXPECT_EQ(parsed.problems, std::vector<std::string>{});
  EXPECT_EQ(parsed.value("tovmu_database_status", "A \"q\" back\\slash\x1b\xef\xbf\xbd"), 2)
      << "its set is missing";
}

// A reader that reads the file over and over while checks rewrite it always finds a whole file
// of the format: the one before or the one after, never a part.
TEST_F(MetricsFileTest, AReaderNeverSeesHalfAFile) {
  ASSERT_EQ(CheckWithMetrics("tovmu.prom").status, 0);
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::vector<std::string> seen_problems;
  std::thread reader([&] {
    while (!done.load()) {
      std::string text = dir_.read("tovmu.prom");
      Exposition parsed = Parse(text);
      if (!parsed.problems.empty() || !parsed.value("tovmu_run_duration_seconds")) {
        seen_problems.push_back(text);
        return;
      }
      ++reads;
    }
  });
  for (int run = 0; run < 60; ++run) {
    // The two files differ in their figures as well as their times.
    if (run % 2 == 1) {
      std::filesystem::remove(dir_.path() / "PROD.inx");
    } else {
      dir_.write("PROD.inx", "");
    }
    CheckWithMetrics("tovmu.prom");
  }
  done = true;
  reader.join();
  EXPECT_EQ(seen_problems, std::vector<std::string>{});
  EXPECT_GT(reads.load(), 0);
  for (const std::string& name : testing::FilesIn(dir_)) {
    EXPECT_EQ(name.find(".tovmu-new."), std::string::npos) << "a temporary left: " << name;
  }
}

// A metrics file that cannot be written (a directory stands at its name) fails the run, and the
// plugin's form says UNKNOWN; the report still comes out.
TEST_F(MetricsFileTest, AFileThatCannotBeWrittenFailsTheRun) {
  std::filesystem::create_directory(dir_.path() / "m.prom");
  ProgramOutcome plain = CheckWithMetrics("m.prom");
  EXPECT_EQ(plain.status, 1);
  EXPECT_EQ(plain.out, "PROD: up to date\nTools: up to date\nPAINT.V2: up to date\n");
  EXPECT_EQ(plain.err.rfind("tovmu: cannot write the metrics file m.prom: ", 0), 0u) << plain.err;
  ProgramOutcome nagios = CheckWithMetrics("m.prom", ReportFormat::kNagios);
  EXPECT_EQ(nagios.status, 3);
  EXPECT_EQ(nagios.out.rfind("TOVMU UNKNOWN - cannot write the metrics file m.prom: ", 0), 0u)
      << nagios.out;
  EXPECT_TRUE(std::filesystem::is_directory(dir_.path() / "m.prom"));
}

// --reindex: the figures of the rebuild, and in the JSON form one document, nothing else on
// standard output, the exit statuses of the plain form.
TEST_F(MetricsFileTest, ReindexWritesItsFiguresAndItsJsonDocument) {
  std::filesystem::remove(dir_.path() / "Tools.TXT");
  BatchOptions options;
  options.format = ReportFormat::kJson;
  options.metrics_path = "r.prom";
  ProgramOutcome run = RunBatchMode(
      [&](const BatchStreams& streams) { return RunReindex("t.cfg", {}, streams, options); });
  EXPECT_EQ(run.status, 1);
  nlohmann::json document = nlohmann::json::parse(run.out);
  EXPECT_EQ(testing::SchemaProblems(document, testing::ReportSchema()), std::vector<std::string>{});
  EXPECT_EQ(document["mode"], "reindex");
  EXPECT_EQ(document["status"], "critical");
  ASSERT_EQ(document["databases"].size(), 3u);
  EXPECT_EQ(document["databases"][0]["status"], "rebuilt");
  EXPECT_EQ(document["databases"][0]["lines"], 30);
  EXPECT_EQ(document["databases"][0]["detail"], "30 lines indexed");
  EXPECT_EQ(document["databases"][1]["status"], "not-rebuilt");
  EXPECT_EQ(document["databases"][1]["data_file_time"], nullptr);
  EXPECT_NE(run.err.find("tovmu: Tools: the data file Tools.TXT does not exist"), std::string::npos)
      << run.err;

  Exposition parsed = Parse(dir_.read("r.prom"));
  EXPECT_EQ(parsed.problems, std::vector<std::string>{});
  EXPECT_EQ(parsed.value("tovmu_database_status", "PROD"), 0);
  EXPECT_EQ(parsed.value("tovmu_database_status", "Tools"), 2);
  EXPECT_EQ(parsed.value("tovmu_database_lines", "PAINT.V2"), 30);
  EXPECT_EQ(parsed.samples.front().labels.at("mode"), "reindex");
}

}  // namespace
}  // namespace tovmu
