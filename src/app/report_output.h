// The report of the batch modes on standard output, as a stream that remembers the first write
// that failed and why: a report that did not reach its file (a full disk, /dev/full, a closed
// standard output) makes the run fail, so cron and scripts never take a lost report for a
// clean one. What goes into the report is batch_reindex.cpp's and batch_check.cpp's.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace tovmu {

class ReportOutput {
 public:
  // Writes to `fd`, which stays open and the caller's.
  explicit ReportOutput(int fd);
  ReportOutput(const ReportOutput&) = delete;
  ReportOutput& operator=(const ReportOutput&) = delete;

  // Every flush of the stream writes what it holds; once a write has failed the stream is bad
  // and takes nothing more.
  std::ostream& stream() { return stream_; }
  // Writes out what is still held. Whether every byte of the report reached the descriptor.
  bool finish();
  // Why the first failed write failed, in the system's words; empty while none has.
  const std::string& failure() const { return buffer_.failure(); }

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(int fd);
    const std::string& failure() const { return failure_; }

   protected:
    int_type overflow(int_type c) override;
    int sync() override;

   private:
    bool write_out();

    int fd_;
    std::string failure_;
    char bytes_[4096];
  };

  Buffer buffer_;
  std::ostream stream_;
};

// The batch run's exit status once its report is finished. A report that could not be written
// whole is said on `err` ("tovmu: cannot write the report to standard output: " and the
// cause), and a run that would have ended with kSuccess ends with kFailure; a run that failed
// or was interrupted keeps its own status. `what` names the output in that message for the
// other texts that go to standard output this way (--help, --version).
int FinishReport(ReportOutput& report, int status, std::ostream& err,
                 std::string_view what = "the report");

}  // namespace tovmu
