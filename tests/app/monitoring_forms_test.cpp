// --check in its three forms over a table of sets, one way each for a set to be right or wrong
// (whole, stale, differing, interrupted, its data file missing, a derived file missing, an
// unsaved edit's recovery copy, kept copies of old files, an unreadable configuration): the
// plain line and exit status, the plugin's status word, line and exit status, and the JSON
// document, parsed and held to its shipped schema. Then names with blanks, quotes, "=", "|",
// control codes and bytes that are not UTF-8 in each form.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/batch_check.h"
#include "app/batch_reindex.h"
#include "app/check_outcome.h"
#include "doorfiles/recovery_copy.h"
#include "harness/batch_fixture.h"
#include "harness/configuration_fixture.h"
#include "harness/forked_child.h"
#include "harness/json_schema_check.h"
#include "harness/scoped_rename_step.h"
#include "support/line_array.h"

namespace tovmu {
namespace {

using nlohmann::json;
using testing::BatchDatabases;
using testing::FixtureDatabase;
using testing::ProgramOutcome;
using testing::RenameAction;
using testing::RunBatchMode;
using testing::ScopedRenameStep;
using testing::ScratchDirectory;
using testing::WriteBatchFiles;

// PROD and Tools, 50 lines each.
const std::vector<FixtureDatabase> kDatabases = [] {
  std::vector<FixtureDatabase> databases = BatchDatabases();
  databases.resize(2);
  return databases;
}();

ProgramOutcome CheckIn(ReportFormat format, const std::string& config = "t.cfg") {
  BatchOptions options;
  options.format = format;
  return RunBatchMode(
      [&](const BatchStreams& streams) { return RunCheck(config, streams, options); });
}

int ReindexQuietly(const std::vector<std::string>& names) {
  return RunBatchMode(
             [&](const BatchStreams& streams) { return RunReindex("t.cfg", names, streams); })
      .status;
}

void Build(const ScratchDirectory& dir) {
  WriteBatchFiles(dir, kDatabases, 50);
  ASSERT_EQ(ReindexQuietly({}), 0);
}

void MakeStale(const ScratchDirectory& dir) {
  struct stat info {};
  ASSERT_EQ(::stat((dir.path() / "PROD.dat").c_str(), &info), 0);
  testing::SetModified(dir, "PROD.TXT", {info.st_mtim.tv_sec + 5, info.st_mtim.tv_nsec});
}

void MakeDiffer(const ScratchDirectory& dir) {
  std::string records = dir.read("PROD.dat");
  records[3] = static_cast<char>(records[3] ^ 1);
  dir.write("PROD.dat", records);
}

// A rebuild of PROD killed between its renames (of files of the same bytes, so that the set is
// interrupted and nothing else).
void Interrupt(const ScratchDirectory& dir) {
  int ended = testing::RunInChild([] {
    ScopedRenameStep step({{2, RenameAction::kKill}});
    return ReindexQuietly({"PROD"});
  });
  ASSERT_EQ(ended, 128 + SIGKILL);
  ASSERT_TRUE(dir.exists(".PROD.tovmu-set"));
}

void WriteCopy(const ScratchDirectory&) {
  RecoveryOrigin origin;
  SetDirectoryOf("PROD.TXT", origin);
  origin.data_file = "PROD.TXT";
  origin.configuration = "t.cfg";
  origin.database_name = "PROD";
  origin.loaded = IdentityOfPath("PROD.TXT");
  LineArray lines(3);
  lines[1] = "typed but never saved";
  ASSERT_TRUE(WriteRecoveryCopy("PROD.TXT", origin, lines, {}).ok());
}

// A rebuild of PROD whose copies of the old files cannot be removed (a failing disk).
void LeaveKeptCopies(const ScratchDirectory& dir) {
  ScopedRenameStep removal({{1, RenameAction::kFail, EIO}}, testing::StepOf::kRemovals);
  ASSERT_EQ(ReindexQuietly({"PROD"}), 1);
  ASSERT_TRUE(dir.exists(".PROD.tovmu-set"));
}

struct Case {
  const char* what;
  std::function<void(const ScratchDirectory&)> make;
  int plain_status;
  std::string plain_start;  // the start of PROD's plain line, after "PROD: "
  const char* word;         // PROD's status word in the JSON document and the plugin's line
  const char* severity;     // the run's status: "ok" ... "unknown"
};

const Case kCases[] = {
    {"whole", [](const ScratchDirectory&) {}, 0, "up to date", "whole", "ok"},
    {"stale", MakeStale, 1, "stale: PROD.TXT changed after the set was built (data file ", "stale",
     "warning"},
    {"differing", MakeDiffer, 1, "differs: PROD.dat (from record 1)", "differs", "critical"},
    {"interrupted", Interrupt, 1,
     "interrupted: a run was stopped while it replaced PROD.dat, PROD.idx and PROD.inx",
     "interrupted", "critical"},
    {"missing data file",
     [](const ScratchDirectory& d) { std::filesystem::remove(d.path() / "PROD.TXT"); }, 1,
     "the data file PROD.TXT does not exist", "missing-data-file", "critical"},
    {"missing set",
     [](const ScratchDirectory& d) { std::filesystem::remove(d.path() / "PROD.idx"); }, 1,
     "missing: PROD.idx", "missing-set", "critical"},
    {"recovery copy", WriteCopy, 1, "up to date; unsaved edit (recovery copy of ", "unsaved-edit",
     "warning"},
    {"kept copy", LeaveKeptCopies, 1,
     "up to date; kept copies: copies of the old files stay beside PROD.dat, PROD.idx and "
     "PROD.inx (.PROD.tovmu-set names them); \"tovmu --reindex t.cfg\" removes them",
     "kept-copies", "warning"},
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

int NagiosNumber(const std::string& severity) {
  for (int number = 0; number <= 3; ++number) {
    if (SeverityWord(static_cast<Severity>(number)) == severity) {
      return number;
    }
  }
  return -1;
}

std::string Upper(std::string word) {
  for (char& c : word) {
    c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return word;
}

class MonitoringFormsTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    Build(dir_);
    GetParam().make(dir_);
  }

  ScratchDirectory dir_;
};

TEST_P(MonitoringFormsTest, PlainLineAndStatus) {
  const Case& c = GetParam();
  ProgramOutcome run = CheckIn(ReportFormat::kPlain);
  EXPECT_EQ(run.status, c.plain_status);
  EXPECT_EQ(run.out.rfind("PROD: " + c.plain_start, 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\nTools: up to date\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "");
}

TEST_P(MonitoringFormsTest, NagiosLineAndStatus) {
  const Case& c = GetParam();
  ProgramOutcome run = CheckIn(ReportFormat::kNagios);
  const std::string severity = Upper(c.severity);
  EXPECT_EQ(run.status, NagiosNumber(severity));
  const int lines = std::string(c.word) == "missing-data-file" ? 0 : 50;
  const std::string text = severity == "OK" ? "2 databases, every set whole"
                                            : "2 databases; PROD: " + std::string(c.word);
  EXPECT_EQ(run.out, "TOVMU " + severity + " - " + text + " | databases=2;;;0;10 'PROD lines'=" +
                         std::to_string(lines) + ";;;0;32767 'Tools lines'=50;;;0;32767\n");
  EXPECT_EQ(run.err, "");
}

TEST_P(MonitoringFormsTest, JsonDocumentKeepsItsSchema) {
  const Case& c = GetParam();
  ProgramOutcome run = CheckIn(ReportFormat::kJson);
  EXPECT_EQ(run.status, c.plain_status) << "the exit statuses of the plain form";
  EXPECT_EQ(run.err, "");
  json document = json::parse(run.out);  // throws, failing the test, on anything but one document
  EXPECT_EQ(testing::SchemaProblems(document, testing::ReportSchema()), std::vector<std::string>{});
  EXPECT_EQ(document["status"], c.severity);
  EXPECT_EQ(document["mode"], "check");
  EXPECT_EQ(document["configuration"], "t.cfg");
  ASSERT_EQ(document["databases"].size(), 2u);
  const json& prod = document["databases"][0];
  EXPECT_EQ(prod["name"], "PROD");
  EXPECT_EQ(prod["status"], c.word);
  EXPECT_EQ(prod["detail"].get<std::string>().rfind(c.plain_start, 0), 0u) << prod["detail"];
  EXPECT_EQ(document["databases"][1]["status"], "whole");
  EXPECT_EQ(document["databases"][1]["lines"], 50);
  if (std::string(c.word) == "stale") {
    EXPECT_GT(prod["data_file_time"].get<double>(), prod["set_time"].get<double>());
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, MonitoringFormsTest, ::testing::ValuesIn(kCases));

// The configuration that cannot be read: nothing is checked, in every form.
TEST(MonitoringFormsEdgeTest, AnUnreadableConfigurationIsUnknown) {
  ScratchDirectory dir;
  dir.write("t.cfg", "a\r\nb\r\n x \r\n");
  const std::string cause = "t.cfg, line 3: database count \"x\" is not a whole number";
  ProgramOutcome plain = CheckIn(ReportFormat::kPlain);
  EXPECT_EQ(plain.status, 2);
  EXPECT_EQ(plain.out, "");
  ProgramOutcome nagios = CheckIn(ReportFormat::kNagios);
  EXPECT_EQ(nagios.status, 3);
  EXPECT_EQ(nagios.out, "TOVMU UNKNOWN - " + cause + "\n");
  EXPECT_EQ(nagios.err, "tovmu: " + cause + "\n");
  ProgramOutcome in_json = CheckIn(ReportFormat::kJson);
  EXPECT_EQ(in_json.status, 2);
  json document = json::parse(in_json.out);
  EXPECT_EQ(testing::SchemaProblems(document, testing::ReportSchema()), std::vector<std::string>{});
  EXPECT_EQ(document["status"], "unknown");
  EXPECT_EQ(document["stop"], json({{"reason", "unusable"}, {"cause", cause}}));
  EXPECT_EQ(document["databases"], json::array());
}

// A check past its time limit stops as UNKNOWN: a limit of zero is past at once.
TEST(MonitoringFormsEdgeTest, ACheckPastItsTimeLimitIsUnknown) {
  ScratchDirectory dir;
  Build(dir);
  for (ReportFormat format : {ReportFormat::kPlain, ReportFormat::kNagios, ReportFormat::kJson}) {
    BatchOptions options;
    options.format = format;
    options.time_limit = std::chrono::seconds(0);
    ProgramOutcome run = RunBatchMode(
        [&](const BatchStreams& streams) { return RunCheck("t.cfg", streams, options); });
    EXPECT_EQ(run.err, "tovmu: the check did not end within 0 seconds\n");
    if (format == ReportFormat::kNagios) {
      EXPECT_EQ(run.status, 3);
      EXPECT_EQ(run.out, "TOVMU UNKNOWN - the check did not end within 0 seconds\n");
    } else if (format == ReportFormat::kJson) {
      EXPECT_EQ(run.status, 1);
      json document = json::parse(run.out);
      EXPECT_EQ(document["status"], "unknown");
      EXPECT_EQ(document["stop"]["reason"], "timed-out");
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.out, "");
    }
  }
  // A limit the check keeps changes nothing.
  BatchOptions roomy;
  roomy.time_limit = std::chrono::seconds(600);
  EXPECT_EQ(RunBatchMode([&](const BatchStreams& streams) {
              return RunCheck("t.cfg", streams, roomy);
            }).status,
            0);
}

// Names with a blank, quotes, "=", "|", a control code and a byte of code page 437 that is no
// UTF-8: the plugin's labels quoted with the quote doubled, the line one line; the JSON
// document valid, ASCII, the name escaped and the lone byte replaced.
TEST(MonitoringFormsEdgeTest, AwkwardNamesInEachForm) {
  ScratchDirectory dir;
  const std::string name = "Bob's \"best\" a=b|c\x1b[2J\x82";
  FixtureDatabase database = testing::NarrowDatabase(name);
  dir.write("t.cfg", testing::ConfigurationText({database}));
  dir.write(name + ".TXT", "abcdefghi\r\n");
  ASSERT_EQ(ReindexQuietly({}), 0);

  ProgramOutcome plain = CheckIn(ReportFormat::kPlain);
  EXPECT_EQ(plain.out, "Bob's \"best\" a=b|c^[[2JM-^B: up to date\n");

  ProgramOutcome nagios = CheckIn(ReportFormat::kNagios);
  EXPECT_EQ(nagios.status, 0);
  EXPECT_EQ(nagios.out,
            "TOVMU OK - 1 database, its set whole | databases=1;;;0;10 "
            "'Bob''s \"best\" a_b/c^[[2JM-^B lines'=1;;;0;32767\n");

  std::filesystem::remove(dir.path() / (name + ".idx"));
  ProgramOutcome failing = CheckIn(ReportFormat::kNagios);
  EXPECT_EQ(failing.status, 2);
  EXPECT_EQ(failing.out.rfind("TOVMU CRITICAL - 1 database; Bob's \"best\" a=b/c^[[2JM-^B: "
                              "missing-set | ",
                              0),
            0u)
      << failing.out;

  ProgramOutcome in_json = CheckIn(ReportFormat::kJson);
  for (char c : in_json.out) {
    EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7f)) << "only ASCII, no control code";
  }
  json document = json::parse(in_json.out);
  EXPECT_EQ(testing::SchemaProblems(document, testing::ReportSchema()), std::vector<std::string>{});
  EXPECT_EQ(document["databases"][0]["name"], "Bob's \"best\" a=b|c\x1b[2J\xef\xbf\xbd");
  EXPECT_NE(in_json.out.find(R"("Bob's \"best\" a=b|c\u001b[2J\ufffd")"), std::string::npos)
      << in_json.out;
}

}  // namespace
}  // namespace tovmu
