// The batch modes' signal handling, on the terminal layer's handlers (terminal_signals.cpp).
#include "app/batch_signals.h"

#include "platform/terminal_signals.h"

namespace tovmu {
namespace {

// Whether the handlers are ours now: a signal noted by an earlier run's handlers stays noted in
// the terminal layer, and must not stop a later run that installed none.
bool g_installed = false;

}  // namespace

BatchSignals::BatchSignals() : signals_(std::make_unique<TerminalSignals>()) {
  g_installed = true;
}

BatchSignals::~BatchSignals() {
  g_installed = false;
}

void StopIfSignalled() {
  if (!g_installed) {
    return;
  }
  if (int signal_number = TerminalSignals::end_signal(); signal_number != 0) {
    throw BatchInterrupted(signal_number);
  }
}

}  // namespace tovmu
