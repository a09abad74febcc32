// The error handler: where failures of the file services go. Before it is armed a failure ends
// the program with a plain report. Once armed, a missing file (53) is passed over and anything
// else prints the error number and a location number at the cursor, the cause in whole words on
// the rows below (each row cleared to its end), and ends the program with the screen left as it
// is.
#pragma once

#include "files/error_location.h"
#include "files/file_error.h"
#include "shell/console.h"

namespace tovmu {

class ErrorHandler {
 public:
  explicit ErrorHandler(Console& console) : console_(console) {}

  void arm() { armed_ = true; }
  bool armed() const { return armed_; }

  // Hands a failed status to the handler. Returns when the status is ok, or when it is 53
  // and the handler is armed (the failed step has had no effect); otherwise throws ProgramEnd.
  void check(const FileStatus& status, int location);

 private:
  Console& console_;
  bool armed_ = false;
};

}  // namespace tovmu
