#include "shell/error_handler.h"

#include "platform/program_end.h"

namespace tovmu {

void ErrorHandler::check(const FileStatus& status, int location) {
  if (status.ok()) {
    return;
  }
  if (!armed_) {
    throw ProgramEnd(1, false, "tovmu: " + status.cause);
  }
  if (status.error == error_number::kFileNotFound) {
    return;
  }
  console_.print_integer(status.error);
  console_.next_print_zone();
  console_.print_integer(location);
  console_.print_line();
  throw ProgramEnd(1, true, "tovmu: " + status.cause);
}

}  // namespace tovmu
