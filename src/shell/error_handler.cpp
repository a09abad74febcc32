#include "shell/error_handler.h"

#include <string>

#include "platform/program_end.h"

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
  console_.print_line();
  // The numbers alone would send the operator to look for the cause elsewhere; it stands on
  // the next row, its control bytes shown as "?" so none of them moves the cursor.
  std::string cause = status.cause;
  for (char& c : cause) {
    if (static_cast<unsigned char>(c) < 32) {
      c = '?';
    }
  }
  console_.print(cause);
  throw ProgramEnd(exit_status::kFailure, true, ReportLine(status.cause));
}

}  // namespace tovmu
