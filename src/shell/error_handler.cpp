#include "shell/error_handler.h"

#include "platform/program_end.h"
#include "shell/word_wrap.h"

namespace tovmu {

void ErrorHandler::check(const FileStatus& status, int location) {
  if (status.ok()) {
    return;
  }
  if (!armed_) {
    throw ProgramEnd(exit_status::kFailure, false, ReportLine(status.cause));
  }
  if (status.error == error_number::kFileNotFound) {
    return;
  }
  console_.print_integer(status.error);
  console_.next_print_zone();
  console_.print_integer(location);
  console_.clear_to_row_end();
  console_.print_line();
  // The numbers alone would send the operator to look for the cause elsewhere; it stands on
  // the rows below them, in whole words.
  print_wrapped(console_, status.cause, RowEnd::kAfterText);
  throw ProgramEnd(exit_status::kFailure, true, ReportLine(status.cause));
}

}  // namespace tovmu
