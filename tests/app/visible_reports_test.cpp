// Control codes in the names the batch modes print: a database name from the configuration, a
// name on the command line and the configuration file's own path, each holding ESC, BEL, CR or
// DEL. Every report and message of --reindex and --check shows them visibly, the progress line
// included, while the files keep the bytes themselves.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/batch_check.h"
#include "app/batch_reindex.h"
#include "harness/batch_fixture.h"
#include "harness/configuration_fixture.h"

namespace tovmu {
namespace {

using testing::ConfigurationText;
using testing::FixtureDatabase;
using testing::NarrowDatabase;
using testing::ProgramOutcome;
using testing::RunBatchMode;
using testing::ScratchDirectory;

// The bytes of a report that a terminal would obey: every control code but the line feed that
// ends a line, and the carriage return of the progress line when it is allowed.
std::string RawControlCodes(const std::string& text, bool carriage_returns_allowed = false) {
  std::string found;
  for (char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if ((code < 0x20 || code == 0x7f) && c != '\n' && !(carriage_returns_allowed && c == '\r')) {
      found += c;
    }
  }
  return found;
}

struct Case {
  const char* what;
  std::string code;   // the bytes put into each name
  std::string shown;  // as the reports show them
  // A lone CR ends a line of the configuration file, so no database name can hold one; the
  // command line's name and the configuration's path still can.
  bool in_database_names;
};

const Case kCases[] = {
    {"ESC", "\x1b[2J", "^[[2J", true},
    {"BEL", "\x07", "^G", true},
    {"CR", "\r", "^M", false},
    {"DEL", "\x7f", "^?", true},
};

// A case is named by its code in the test's name and messages.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.what;
}

class VisibleReportsTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    const Case& c = GetParam();
    const std::string in_name = c.in_database_names ? c.code : "";
    shown_in_name_ = c.in_database_names ? c.shown : "";
    config_ = "t" + c.code + ".cfg";
    built_ = "P" + in_name + "X";
    missing_ = "M" + in_name + "Y";
    dir_.write(config_, ConfigurationText({NarrowDatabase(built_), NarrowDatabase(missing_)}));
    dir_.write(built_ + ".TXT", "abcdefghi\r\n");
  }

  ScratchDirectory dir_;
  std::string config_;
  std::string built_;    // a database whose data file is there
  std::string missing_;  // one whose data file is not
  std::string shown_in_name_;
};

TEST_P(VisibleReportsTest, ReindexShowsTheCodesAndTheFilesKeepThem) {
  ProgramOutcome run =
      RunBatchMode([&](const BatchStreams& streams) { return RunReindex(config_, {}, streams); },
                   /*show_progress=*/true);
  EXPECT_EQ(run.status, exit_status::kFailure) << "the missing data file fails the run";
  EXPECT_EQ(run.out, "P" + shown_in_name_ + "X: 1 line indexed\n");
  EXPECT_NE(run.err.find("tovmu: M" + shown_in_name_ + "Y: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("M" + shown_in_name_ + "Y.TXT"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find('\r'), std::string::npos) << "the progress line was shown";
  EXPECT_EQ(RawControlCodes(run.out), "");
  EXPECT_EQ(RawControlCodes(run.err, true), "");
  for (const char* ending : {".dat", ".idx", ".inx"}) {
    EXPECT_TRUE(dir_.exists(built_ + ending)) << "named with the bytes themselves: " << ending;
  }
}

TEST_P(VisibleReportsTest, ReindexOfAnUnknownNameShowsTheCodes) {
  const Case& c = GetParam();
  ProgramOutcome run = RunBatchMode([&](const BatchStreams& streams) {
    return RunReindex(config_, {"U" + c.code + "Z"}, streams);
  });
  EXPECT_EQ(run.status, exit_status::kUsage);
  EXPECT_NE(run.err.find("no database named \"U" + c.shown + "Z\" in t" + c.shown + ".cfg"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("P" + shown_in_name_ + "X, M" + shown_in_name_ + "Y"), std::string::npos)
      << run.err;
  EXPECT_EQ(RawControlCodes(run.out + run.err), "");
}

TEST_P(VisibleReportsTest, CheckShowsTheCodes) {
  ProgramOutcome run =
      RunBatchMode([&](const BatchStreams& streams) { return RunCheck(config_, streams); },
                   /*show_progress=*/true);
  EXPECT_EQ(run.status, exit_status::kFailure);
  const std::string built = "P" + shown_in_name_ + "X";
  EXPECT_NE(
      run.out.find(built + ": missing: " + built + ".dat, " + built + ".idx, " + built + ".inx\n"),
      std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("M" + shown_in_name_ + "Y: "), std::string::npos) << run.out;
  EXPECT_EQ(RawControlCodes(run.out), "");
  EXPECT_EQ(RawControlCodes(run.err, true), "");
}

// The configuration file that cannot be read is named in the message as its path was given.
TEST_P(VisibleReportsTest, AConfigurationThatCannotBeReadIsNamedVisibly) {
  const Case& c = GetParam();
  const std::string absent = "absent" + c.code + ".cfg";
  for (bool check : {false, true}) {
    ProgramOutcome run = RunBatchMode([&](const BatchStreams& streams) {
      return check ? RunCheck(absent, streams) : RunReindex(absent, {}, streams);
    });
    EXPECT_EQ(run.status, exit_status::kUsage);
    EXPECT_NE(run.err.find("absent" + c.shown + ".cfg"), std::string::npos) << run.err;
    EXPECT_EQ(RawControlCodes(run.out + run.err), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, VisibleReportsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           return std::string(param.param.what);
                         });

}  // namespace
}  // namespace tovmu
