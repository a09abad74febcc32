#include "app/batch_signals.h"

#include "platform/terminal_signals.h"

namespace tovmu {

BatchSignals::BatchSignals() : signals_(std::make_unique<TerminalSignals>()) {}

BatchSignals::~BatchSignals() = default;

void StopIfSignalled() {
  if (int signal_number = TerminalSignals::end_signal(); signal_number != 0) {
    throw BatchInterrupted(signal_number);
  }
}

}  // namespace tovmu
