/*
 * Turns signals into events that an input loop can wait for: a handler records the signal in a
 * global and writes a byte to a pipe, wake_fd() gives out the read end, and take_events() collects
 * what was recorded. A crash signal, or a second ending signal, instead sends the bytes and
 * termios stored by arm_restore() to the terminal and lets the signal end the process. Since the
 * state is global, one object at a time can own it.
 */
#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace tovmu {
namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kHandledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                   SIGBUS, SIGFPE,  SIGILL, SIGABRT, SIGWINCH};
constexpr std::size_t kHandledCount = std::size(kHandledSignals);

// State shared with the handlers: plain data only, written before the handlers can read it.
// The ending signal is also read by the threads of a batch run, whichever thread the handler
// ran on: an atomic that needs no lock is safe in a handler and between threads alike.
std::atomic<int> g_end_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may not take a lock");
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_restore_armed = 0;
int g_wake_read = -1;
int g_wake_write = -1;
int g_restore_fd = -1;
std::array<char, 512> g_restore_bytes{};
std::size_t g_restore_length = 0;
termios g_saved_termios{};
std::array<struct sigaction, kHandledCount> g_previous{};

// A full pipe drops the byte without harm, as the unread ones already keep the read end readable.
// errno is put back for the code that was interrupted.
void Wake() {
  int saved_errno = errno;
  char byte = 0;
  [[maybe_unused]] ssize_t ignored = write(g_wake_write, &byte, 1);
  errno = saved_errno;
}

void RestoreFromHandler() {
  if (g_restore_armed == 0) {
    return;
  }
  g_restore_armed = 0;
  [[maybe_unused]] ssize_t ignored = write(g_restore_fd, g_restore_bytes.data(), g_restore_length);
  tcsetattr(g_restore_fd, TCSANOW, &g_saved_termios);
}

// The signal is blocked while its own handler runs, so the raised one takes its default action
// once the handler returns.
void DieOf(int signal_number) {
  RestoreFromHandler();
  std::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

extern "C" void OnEndSignal(int signal_number) {
  // Any second ending signal counts: SIGINT followed by SIGTERM dies of SIGTERM.
  if (g_end_signal != 0) {
    DieOf(signal_number);  // the program did not end after the first one: end now
    return;
  }
  g_end_signal = signal_number;
  Wake();
}

extern "C" void OnCrashSignal(int signal_number) {
  DieOf(signal_number);
}

extern "C" void OnResize(int) {
  g_resized = 1;
  Wake();
}

void Install(int signal_number, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, previous);
}

bool Contains(const int* begin, const int* end, int value) {
  for (const int* it = begin; it != end; ++it) {
    if (*it == value) {
      return true;
    }
  }
  return false;
}

}  // namespace

TerminalSignals::TerminalSignals() {
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("cannot create a pipe: ") + std::strerror(errno));
  }
  g_wake_read = fds[0];
  g_wake_write = fds[1];
  g_end_signal = 0;
  g_resized = 0;
  for (std::size_t i = 0; i < kHandledCount; ++i) {
    int number = kHandledSignals[i];
    if (number == SIGWINCH) {
      Install(number, OnResize, SA_RESTART, &g_previous[i]);
    } else if (Contains(std::begin(kEndSignals), std::end(kEndSignals), number)) {
      // Without SA_RESTART, a blocking read() fails with EINTR instead of resuming.
      Install(number, OnEndSignal, 0, &g_previous[i]);
    } else {
      Install(number, OnCrashSignal, SA_RESETHAND, &g_previous[i]);
    }
  }
  // 4 + 5 + 1 = 10: a signal added to the handled list alone would be installed as a crash signal.
  static_assert(std::size(kEndSignals) + std::size(kCrashSignals) + 1 == kHandledCount);
}

TerminalSignals::~TerminalSignals() {
  disarm_restore();
  // The old handlers return before the pipe closes, so that Wake() cannot write to a closed
  // descriptor.
  for (std::size_t i = 0; i < kHandledCount; ++i) {
    sigaction(kHandledSignals[i], &g_previous[i], nullptr);
  }
  close(g_wake_read);
  close(g_wake_write);
  g_wake_read = g_wake_write = -1;
}

void TerminalSignals::arm_restore(int fd, const std::string& restore_bytes, const termios& saved) {
  // Disarmed during the copy, so that a crash halfway sends no mixed state. Bytes past 512 are cut
  // off.
  g_restore_armed = 0;
  g_restore_fd = fd;
  g_restore_length = std::min(restore_bytes.size(), g_restore_bytes.size());
  std::memcpy(g_restore_bytes.data(), restore_bytes.data(), g_restore_length);
  g_saved_termios = saved;
  g_restore_armed = 1;
}

void TerminalSignals::disarm_restore() {
  g_restore_armed = 0;
}

int TerminalSignals::wake_fd() const {
  return g_wake_read;
}

TerminalSignals::Events TerminalSignals::take_events() {
  Events events;
  char buffer[64];
  // Emptied before the flags are read: a resize arriving in between leaves a new byte and causes
  // another wake.
  while (read(g_wake_read, buffer, sizeof buffer) > 0) {
  }
  if (g_resized != 0) {
    g_resized = 0;
    events.resized = true;
  }
  // Not cleared, so later calls report it again and OnEndSignal can recognise a second signal.
  events.end_signal = g_end_signal;
  return events;
}

int TerminalSignals::end_signal() {
  return g_end_signal;
}

}  // namespace tovmu
