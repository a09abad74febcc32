// The batch modes' report stream on real descriptors: bytes that arrive, and a write that fails
// (a full device, a descriptor that cannot be written) turning a successful run into a failed
// one with the cause on standard error.
#include "app/report_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "app/batch_io.h"
#include "harness/scratch_directory.h"

namespace tovmu {
namespace {

using testing::ScratchDirectory;

TEST(ReportOutputTest, LinesReachTheFileAndTheStatusIsKept) {
  ScratchDirectory dir;
  int fd = ::open("report", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  {
    ReportOutput report(fd);
    report.stream() << "PROD: 3 lines indexed\n";
    report.stream().flush();
    report.stream() << std::string(10000, 'x') << "\n";  // more than the buffer holds
    std::ostringstream err;
    EXPECT_EQ(FinishReport(report, exit_status::kSuccess, err), exit_status::kSuccess);
    EXPECT_EQ(err.str(), "");
  }
  ::close(fd);
  EXPECT_EQ(dir.read("report"), "PROD: 3 lines indexed\n" + std::string(10000, 'x') + "\n");
}

TEST(ReportOutputTest, ReportThatCannotBeWrittenFailsTheRun) {
  struct Case {
    const char* what;
    const char* device;
    int flags;
    const char* cause;
  };
  // A read-only descriptor is what a closed standard output becomes at the program's start.
  const Case kCases[] = {
      {"full device", "/dev/full", O_WRONLY, "No space left on device"},
      {"read-only descriptor", "/dev/null", O_RDONLY, "Bad file descriptor"},
  };
  for (const Case& c : kCases) {
    for (int status : {exit_status::kSuccess, exit_status::kFailure, exit_status::kUsage,
                       exit_status::kSignalBase + 15}) {
      int fd = ::open(c.device, c.flags);
      ASSERT_GE(fd, 0) << c.device;
      ReportOutput report(fd);
      report.stream() << "PROD: up to date\n";
      report.stream().flush();
      EXPECT_TRUE(report.stream().bad()) << c.what << ": the first flush already failed";
      report.stream() << "Tools: up to date\n";
      std::ostringstream err;
      int ended = FinishReport(report, status, err);
      ::close(fd);
      EXPECT_EQ(ended, status == exit_status::kSuccess ? exit_status::kFailure : status) << c.what;
      EXPECT_EQ(err.str(),
                std::string("tovmu: cannot write the report to standard output: ") + c.cause + "\n")
          << c.what;
    }
  }
}

}  // namespace
}  // namespace tovmu
