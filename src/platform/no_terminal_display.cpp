/*
 * Ends the run at the first read with a nonzero timeout, or at the 100,000th poll, counted over
 * the whole run.
 */
#include "platform/no_terminal_display.h"

#include "platform/program_end.h"

namespace tovmu {
namespace {

constexpr long kMaxEmptyPolls = 100'000;

}  // namespace

void NoTerminalDisplay::read_input(Keyboard&, std::chrono::milliseconds timeout) {
  if (timeout.count() == 0 && ++empty_polls_ < kMaxEmptyPolls) {
    return;
  }
  throw ProgramEnd(exit_status::kFailure, false, kReport);
}

}  // namespace tovmu
