// The batch modes' signal handling, on the terminal layer's handlers (terminal_signals.cpp).
#include "app/batch_signals.h"

#include <atomic>

#include "platform/terminal_signals.h"

namespace tovmu {
namespace {

// Whether the handlers are ours now: a signal noted by an earlier run's handlers stays noted in
// the terminal layer, and must not stop a later run that installed none.
bool g_installed = false;

using Steady = std::chrono::steady_clock;

// The time limit as the steady clock's count; 0: none. Workers read it while the run goes on.
std::atomic<Steady::rep> g_deadline{0};

}  // namespace

BatchDeadline::BatchDeadline(std::optional<std::chrono::seconds> limit) {
  if (limit) {
    g_deadline.store((Steady::now() + *limit).time_since_epoch().count());
  }
}

BatchDeadline::~BatchDeadline() {
  g_deadline.store(0);
}

BatchSignals::BatchSignals() : signals_(std::make_unique<TerminalSignals>()) {
  g_installed = true;
}

BatchSignals::~BatchSignals() {
  g_installed = false;
}

void StopIfSignalled() {
  if (Steady::rep deadline = g_deadline.load(std::memory_order_relaxed);
      deadline != 0 && Steady::now().time_since_epoch().count() >= deadline) {
    throw BatchTimedOut();
  }
  if (!g_installed) {
    return;
  }
  if (int signal_number = TerminalSignals::end_signal(); signal_number != 0) {
    throw BatchInterrupted(signal_number);
  }
}

}  // namespace tovmu
