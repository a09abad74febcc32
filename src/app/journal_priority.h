// The batch modes' standard error as the journal reads it. systemd gives a service whose
// standard error is the journal the variable JOURNAL_STREAM, "DEVICE:INODE" of that stream, and
// the journal takes a line that starts "<N>" as one of priority N. The lines tovmu writes on
// standard error are its errors, so there each line gets "<3>" (LOG_ERR) and the report lines of
// standard output keep the unit's own level; anywhere else (a terminal, cron's mail, a file, a
// child whose standard error was sent elsewhere) standard error stays as it is. What the lines
// say is the modes' own (batch_reindex.cpp, batch_check.cpp, report_output.h).
#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace tovmu {

// What the journal takes as an error's priority at the start of a line.
constexpr std::string_view kJournalErrorPrefix = "<3>";

// Whether `journal_stream` (JOURNAL_STREAM's value; null when it is not set) names the file
// open on `fd`: its device and inode number, in decimal, as "DEVICE:INODE". A value of any
// other form, or a descriptor that is not open, is not the journal.
bool IsJournalStream(const char* journal_stream, int fd);

// A stream buffer that writes to `target` with `prefix` before every line; the prefix goes
// out with a line's first byte, so a line that never comes has none. Flushing it flushes
// `target`.
class LinePrefixBuffer : public std::streambuf {
 public:
  LinePrefixBuffer(std::streambuf* target, std::string_view prefix);

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  std::streambuf* target_;
  std::string prefix_;
  bool at_line_start_ = true;
};

// The batch run's standard error: `plain` itself, or `plain` with kJournalErrorPrefix on every
// line when IsJournalStream says that `fd` is the journal.
class ErrorOutput {
 public:
  ErrorOutput(std::ostream& plain, int fd, const char* journal_stream);
  ErrorOutput(const ErrorOutput&) = delete;
  ErrorOutput& operator=(const ErrorOutput&) = delete;

  std::ostream& stream() { return journal_ ? prefixed_ : plain_; }

 private:
  std::ostream& plain_;
  bool journal_;
  LinePrefixBuffer buffer_;
  std::ostream prefixed_;
};

}  // namespace tovmu
