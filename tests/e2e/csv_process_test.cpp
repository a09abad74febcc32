// --export and --import as real processes without a terminal: the CSV on standard output is
// the bytes themselves (only the messages on standard error show control codes visibly), a
// CSV that does not reach standard output fails the run, and a spreadsheet's round trip
// through files gives the data file back in the save form with its set rebuilt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness/batch_fixture.h"
#include "harness/redirected_run.h"

namespace tovmu::e2e {
namespace {

using testing::BatchDatabases;
using testing::FixtureDatabase;
using testing::ProgramOutcome;
using testing::ScratchDirectory;

std::string Saved(std::string text) {
  text.resize(79, ' ');
  return text + "\r\n";
}

TEST(CsvProcessTest, ExportWritesTheCsvItselfAndImportTakesItBack) {
  ScratchDirectory dir;
  const std::vector<FixtureDatabase> databases = BatchDatabases();
  dir.write("t.cfg", testing::ConfigurationText(databases));
  // PROD: fields 4, 3 and 2 wide; a tab (a control code) in the second line.
  const std::string data = Saved("M\x81lla,b12") + Saved("Zed\tq  9");
  dir.write("PROD.TXT", data);

  ProgramOutcome exported = testing::RunRedirected(TOVMU_BINARY, {"--export", "t.cfg", "prod"});
  EXPECT_EQ(exported.status, 0);
  EXPECT_EQ(exported.out, "Man,ufa,ct\r\nMüll,\"a,b\",12\r\nZed\t,q,9\r\n");
  EXPECT_EQ(exported.err,
            "tovmu: PROD: line 2, column A (Man): control code 9, which an import refuses\n");

  testing::RedirectedOutcome full =
      testing::RunRedirected(TOVMU_BINARY, {"--export", "t.cfg", "PROD"},
                             testing::Redirection{.out = testing::StandardOutput::kFull});
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("tovmu: cannot write the CSV to standard output: No space left on "
                          "device\n"),
            std::string::npos)
      << full.err;

  // As a spreadsheet gives it back: the control code gone, the names' row, LF rows.
  dir.write("back.csv", "Man,ufa,ct\nMüll,\"a,b\",12\nZed,q,9\n");
  ProgramOutcome imported =
      testing::RunRedirected(TOVMU_BINARY, {"--import", "t.cfg", "1", "back.csv"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out,
            "PROD: 2 lines imported from back.csv (the first row of names skipped), 2 lines "
            "indexed\n");
  EXPECT_EQ(dir.read("PROD.TXT"), Saved("M\x81lla,b12") + Saved("Zed q  9"));
  EXPECT_EQ(dir.read("PROD.dat").size(), 2u * 80);

  ProgramOutcome usage = testing::RunRedirected(TOVMU_BINARY, {"--import", "t.cfg", "PROD"});
  EXPECT_EQ(usage.status, 2);
  EXPECT_EQ(usage.err, "tovmu: --import takes CONFIG-FILE DATABASE FILE\nTry 'tovmu --help'.\n");
}

}  // namespace
}  // namespace tovmu::e2e
