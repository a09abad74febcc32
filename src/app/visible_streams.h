// The batch modes' standard output and error as their reports write to them: every control
// code in what is printed shown in its visible form (platform/visible_text.h), the line feeds
// that end the report's lines kept, so that a database name or a path holding ESC, CR or BEL
// cannot drive the operator's terminal. Only the progress line (progress_line.h) writes to the
// error stream as given, for its carriage returns; it shows its database name visibly itself.
#pragma once

#include <ostream>
#include <streambuf>

#include "app/batch_io.h"

namespace tovmu {

class VisibleStreams {
 public:
  explicit VisibleStreams(const BatchStreams& given);
  VisibleStreams(const VisibleStreams&) = delete;
  VisibleStreams& operator=(const VisibleStreams&) = delete;

  // What the reports write to.
  const BatchStreams& streams() const { return shown_; }
  // The error stream as given, for the progress line alone.
  std::ostream& progress_stream() const { return progress_; }

 private:
  // Passes each write on to `to` at once, so that what goes to the given stream directly (the
  // progress line) stays in order with it; a flush flushes `to`.
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(std::ostream& to) : to_(to) {}

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;

   private:
    std::ostream& to_;
  };

  Buffer out_buffer_;
  Buffer err_buffer_;
  std::ostream out_;
  std::ostream err_;
  std::ostream& progress_;
  BatchStreams shown_;
};

}  // namespace tovmu
