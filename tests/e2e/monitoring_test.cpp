// --check and --reindex for a monitoring system, as real processes: the plugin's line and its
// exit statuses 0-3 (a command line it cannot use and a report it cannot write included), the
// JSON document alone on standard output, and a metrics file beside them.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "harness/batch_fixture.h"
#include "harness/json_schema_check.h"
#include "harness/redirected_run.h"

namespace tovmu::e2e {
namespace {

using testing::ProgramOutcome;
using testing::RunRedirected;
using testing::ScratchDirectory;

// Runs the real binary to its end with RunRedirected's default redirection; the full-output case
// below calls RunRedirected itself.
ProgramOutcome RunTovmu(const std::vector<std::string>& arguments) {
  return RunRedirected(TOVMU_BINARY, arguments);
}

class MonitoringProcessTest : public ::testing::Test {
 protected:
  // Each test starts from three databases of 100 lines, all just rebuilt. A failed rebuild is
  // fatal here, so the test body does not run on incomplete sets.
  void SetUp() override {
    testing::WriteBatchFiles(dir_, testing::BatchDatabases(), 100);
    ASSERT_EQ(RunTovmu({"--reindex", "t.cfg"}).status, 0);
  }

  ScratchDirectory dir_;
};

TEST_F(MonitoringProcessTest, ThePluginsLineAndStatuses) {
  ProgramOutcome ok = RunTovmu({"--check", "--format=nagios", "t.cfg"});
  EXPECT_EQ(ok.status, 0);
  // After the bar comes performance data, label=value;warning;critical;minimum;maximum. The two
  // thresholds are empty, so 'PROD lines'=100;;;0;32767 gives only the value and its range; labels
  // containing a space need the quotes.
  EXPECT_EQ(ok.out,
            "TOVMU OK - 3 databases, every set whole | databases=3;;;0;10 'PROD lines'=100;;;0;"
            "32767 'Tools lines'=100;;;0;32767 'PAINT.V2 lines'=100;;;0;32767\n");
  EXPECT_EQ(ok.err, "");

  struct stat info {};
  ASSERT_EQ(::stat("Tools.dat", &info), 0);
  // The source becomes newer than Tools.dat by more than a second even though the fraction is
  // dropped: a set written at 100.9 gets a source of 102.0.
  testing::SetModified(dir_, "Tools.TXT", {info.st_mtim.tv_sec + 2, 0});
  ProgramOutcome stale = RunTovmu({"--check", "t.cfg", "--format", "nagios"});
  EXPECT_EQ(stale.status, 1);
  EXPECT_EQ(stale.out.rfind("TOVMU WARNING - 3 databases; Tools: stale | ", 0), 0u) << stale.out;

  // Tools is still stale from the step above, so this run has both problems: each is named, and
  // the worse one decides the status, 2 rather than 1.
  std::filesystem::remove("PROD.inx");
  ProgramOutcome critical = RunTovmu({"--check", "--format=nagios", "--timeout=30", "t.cfg"});
  EXPECT_EQ(critical.status, 2);
  EXPECT_EQ(
      critical.out.rfind("TOVMU CRITICAL - 3 databases; PROD: missing-set; Tools: stale | ", 0), 0u)
      << critical.out;
}

TEST_F(MonitoringProcessTest, WhatThePluginCannotDoIsUnknown) {
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  };
  const Case kCases[] = {
      {{"--check", "--format=nagios"}, "TOVMU UNKNOWN - --check needs the configuration file\n"},
      {{"--check", "--format=nagios", "--timeout=soon", "t.cfg"},
       "TOVMU UNKNOWN - --timeout takes a whole number of seconds from 1 to 86400, not \"soon\"\n"},
      {{"--check", "--format=nagios", "absent.cfg"}, ""},  // its cause is the reader's
  };
  for (const Case& c : kCases) {
    ProgramOutcome run = RunTovmu(c.arguments);
    EXPECT_EQ(run.status, 3) << c.arguments.back();
    // An empty line means the exact text is not compared; the prefix and the standard error checks
    // still apply.
    if (!c.line.empty()) {
      EXPECT_EQ(run.out, c.line);
    }
    EXPECT_EQ(run.out.rfind("TOVMU UNKNOWN - ", 0), 0u) << run.out;
    EXPECT_NE(run.err, "") << "said on standard error too";
  }
  testing::RedirectedOutcome full =
      RunRedirected(TOVMU_BINARY, {"--check", "--format=nagios", "t.cfg"},
                    testing::Redirection{.out = testing::StandardOutput::kFull});
  EXPECT_EQ(full.status, 3) << "a report that cannot be written";
  EXPECT_NE(full.err.find("cannot write the report to standard output"), std::string::npos)
      << full.err;
  // The same missing argument gave 3 under nagios, where 2 would read as CRITICAL.
  ProgramOutcome plain_usage = RunTovmu({"--check", "--format=json"});
  EXPECT_EQ(plain_usage.status, 2) << "the other forms keep the usage status";
  EXPECT_EQ(plain_usage.out, "");
}

TEST_F(MonitoringProcessTest, JsonAloneOnStandardOutputAndTheMetricsFile) {
  for (const char* mode : {"--check", "--reindex"}) {
    ProgramOutcome run = RunTovmu({mode, "--format=json", "--metrics=run.prom", "t.cfg"});
    EXPECT_EQ(run.status, 0) << mode;
    EXPECT_EQ(run.err, "") << mode;
    // The parse throws on text before or after the document, which fails the test.
    nlohmann::json document = nlohmann::json::parse(run.out);  // one document, nothing else
    // Comparing with an empty list makes a failure print the problems themselves.
    EXPECT_EQ(testing::SchemaProblems(document, testing::ReportSchema()),
              std::vector<std::string>{})
        << mode;
    EXPECT_EQ(document["status"], "ok") << mode;
    EXPECT_EQ(document["databases"].size(), 3u) << mode;
    std::string metrics = dir_.read("run.prom");
    // Both modes write run.prom, so the mode label shows that the second run replaced the first
    // one's figures; mode + 2 skips the dashes, "--check" giving "check".
    EXPECT_NE(metrics.find("tovmu_database_lines{configuration=\"t.cfg\",mode=\"" +
                           std::string(mode + 2) + "\",database=\"Tools\"} 100\n"),
              std::string::npos)
        << metrics;
  }
}

}  // namespace
}  // namespace tovmu::e2e
