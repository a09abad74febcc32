// The report stream's buffer over a file descriptor, and the run's status after the report.
#include "app/report_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/batch_io.h"
#include "platform/program_end.h"

namespace tovmu {

ReportOutput::Buffer::Buffer(int fd) : fd_(fd) {
  setp(bytes_, bytes_ + sizeof bytes_);
}

bool ReportOutput::Buffer::write_out() {
  // The pending range is noted before setp, which moves pptr back to the start. The bytes stay
  // where they are until written, and the buffer counts as empty even after a failure.
  const char* next = pbase();
  std::size_t left = static_cast<std::size_t>(pptr() - pbase());
  setp(bytes_, bytes_ + sizeof bytes_);
  if (!failure_.empty()) {
    return false;  // what comes after a lost part is not written: it would read as the whole
  }
  while (left > 0) {
    ssize_t written = ::write(fd_, next, left);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    // A write of 0 bytes is an error too, or the loop might never end. A short write is not: after
    // 60 of 100 bytes, the next turn sends the other 40.
    if (written <= 0) {
      failure_ = written < 0 ? std::strerror(errno) : "nothing was written";
      return false;
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

ReportOutput::Buffer::int_type ReportOutput::Buffer::overflow(int_type c) {
  if (!write_out()) {
    return traits_type::eof();
  }
  // There is room for the byte, as write_out has just emptied the buffer.
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int ReportOutput::Buffer::sync() {
  return write_out() ? 0 : -1;
}

ReportOutput::ReportOutput(int fd) : buffer_(fd), stream_(&buffer_) {}

// The kept failure is asked for, not this flush's result: a stream that has already gone bad does
// not flush again.
bool ReportOutput::finish() {
  stream_.flush();
  return failure().empty();
}

int FinishReport(ReportOutput& report, int status, std::ostream& err, std::string_view what) {
  if (report.finish()) {
    return status;
  }
  err << kReportPrefix << "cannot write " << what << " to standard output: " << report.failure()
      << "\n";
  err.flush();
  // Only a success is turned into a failure; a status that already tells of a problem is kept.
  return status == exit_status::kSuccess ? exit_status::kFailure : status;
}

}  // namespace tovmu
