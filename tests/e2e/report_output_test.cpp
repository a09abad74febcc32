// --reindex and --check with a standard output that takes nothing: /dev/full, or closed. The
// run fails and says why on standard error; --reindex still rebuilds every database. --help
// and --version fail the same way when their text is lost.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "harness/batch_fixture.h"
#include "harness/redirected_run.h"

namespace tovmu::e2e {
namespace {

using testing::BatchDatabases;
using testing::FixtureDatabase;
using testing::ReadDerived;
using testing::RemoveDerived;
using testing::StandardOutput;

// The real tovmu as a batch job, killed should it hang.
testing::RedirectedOutcome RunBatchJob(const std::vector<std::string>& arguments,
                                       StandardOutput out = StandardOutput::kCaptured) {
  return testing::RunRedirected(TOVMU_BINARY, arguments,
                                {.out = out, .limit = std::chrono::seconds(20)});
}

// A first run with captured output gives the reference bytes, and each case then has to rebuild
// those bytes while its report is lost. That separates the two results of --reindex: the files
// must be right although the exit status is 1.
TEST(UnwritableReport, ReindexAndCheckFailButTheFilesAreBuilt) {
  testing::ScratchDirectory dir;
  std::vector<FixtureDatabase> databases = BatchDatabases();
  testing::WriteBatchFiles(dir, databases, 200);
  testing::RedirectedOutcome reference_run = RunBatchJob({"--reindex", "t.cfg"});
  // The test stops here if the plain run fails, since its files would be no measure for the later
  // ones.
  ASSERT_EQ(reference_run.status, 0) << reference_run.err;
  std::vector<testing::DerivedBytes> reference;
  reference.reserve(databases.size());
  for (const FixtureDatabase& database : databases) {
    // Kept in the order of databases, so reference[i] belongs to databases[i] in the comparison
    // below.
    reference.push_back(ReadDerived(dir, database));
  }
  struct Case {
    const char* what;
    StandardOutput output;
    const char* cause;
  };
  // The causes are the system's texts for ENOSPC, which any write to /dev/full gives, and EBADF,
  // which a write to a closed descriptor gives.
  const Case kCases[] = {
      {"/dev/full", StandardOutput::kFull, "No space left on device"},
      {"closed", StandardOutput::kClosed, "Bad file descriptor"},
  };
  for (const Case& c : kCases) {
    // Without this, files left by the run before would pass the comparison even if the failing run
    // built nothing.
    for (const FixtureDatabase& database : databases) {
      RemoveDerived(dir, database);
    }
    const std::string failed =
        std::string("tovmu: cannot write the report to standard output: ") + c.cause + "\n";
    testing::RedirectedOutcome reindex = RunBatchJob({"--reindex", "t.cfg"}, c.output);
    EXPECT_EQ(reindex.status, 1) << c.what;
    EXPECT_EQ(reindex.err, failed) << c.what;
    for (std::size_t i = 0; i < databases.size(); ++i) {
      EXPECT_EQ(ReadDerived(dir, databases[i]), reference[i]) << c.what << " " << databases[i].name;
    }

    // This runs after the rebuild, so the databases are current and the lost report is the one
    // reason left for status 1.
    testing::RedirectedOutcome check = RunBatchJob({"--check", "t.cfg"}, c.output);
    EXPECT_EQ(check.status, 1) << c.what << ": every database is up to date, but unreported";
    EXPECT_EQ(check.err, failed) << c.what;
  }
  // The same runs with a standard output that takes the report succeed.
  EXPECT_EQ(RunBatchJob({"--check", "t.cfg"}).status, 0);
}

TEST(UnwritableReport, HelpAndVersionFailWhenTheirTextIsLost) {
  testing::ScratchDirectory dir;
  struct Case {
    const char* option;
    const char* what;
  };
  const Case kCases[] = {{"--help", "the help text"}, {"--version", "the version"}};
  struct Output {
    const char* what;
    StandardOutput output;
    const char* cause;
  };
  const Output kOutputs[] = {
      {"/dev/full", StandardOutput::kFull, "No space left on device"},
      {"closed", StandardOutput::kClosed, "Bad file descriptor"},
  };
  for (const Case& c : kCases) {
    for (const Output& o : kOutputs) {
      SCOPED_TRACE(std::string(c.option) + " to " + o.what);
      testing::RedirectedOutcome run = RunBatchJob({c.option}, o.output);
      // Both options are tried with both outputs. For --version with a closed output, the whole of
      // standard error must be "tovmu: cannot write the version to standard output: Bad file
      // descriptor" and a newline.
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, std::string("tovmu: cannot write ") + c.what +
                             " to standard output: " + o.cause + "\n");
    }
    // The control run: with its output captured the same option succeeds and prints something,
    // which ties the failures above to the output.
    testing::RedirectedOutcome written = RunBatchJob({c.option});
    EXPECT_EQ(written.status, 0) << c.option;
    EXPECT_NE(written.out, "") << c.option;
  }
}

}  // namespace
}  // namespace tovmu::e2e
