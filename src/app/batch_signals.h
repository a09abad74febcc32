// Ending a batch run cleanly on SIGINT, SIGTERM, SIGHUP or SIGQUIT (Ctrl-C, a cron job's time
// limit, a closed session): the signal is only noted, and the run stops at its next step by
// throwing BatchInterrupted, so the temporary files of a half-built database are removed as
// the stack unwinds and the old derived files stay whole. A second signal ends the process at
// once (the terminal layer's handlers, which restore nothing here since no terminal is in use).
#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

namespace tovmu {

class TerminalSignals;

class BatchInterrupted : public std::exception {
 public:
  explicit BatchInterrupted(int signal_number) : signal_number_(signal_number) {}
  int signal_number() const { return signal_number_; }
  const char* what() const noexcept override { return "ended by a signal"; }

 private:
  int signal_number_;
};

// Installs the handlers for its lifetime (one instance at a time, as the terminal display's).
class BatchSignals {
 public:
  BatchSignals();
  ~BatchSignals();
  BatchSignals(const BatchSignals&) = delete;
  BatchSignals& operator=(const BatchSignals&) = delete;

 private:
  std::unique_ptr<TerminalSignals> signals_;
};

// A run that went on past its time limit (--timeout): it stops at its next step, as on a signal.
class BatchTimedOut : public std::exception {
 public:
  const char* what() const noexcept override { return "past its time limit"; }
};

// The time limit of one run, from now, for its lifetime (one at a time); nothing: none. A
// limit of zero is past at once.
class BatchDeadline {
 public:
  explicit BatchDeadline(std::optional<std::chrono::seconds> limit);
  ~BatchDeadline();
  BatchDeadline(const BatchDeadline&) = delete;
  BatchDeadline& operator=(const BatchDeadline&) = delete;
};

// Throws BatchInterrupted when an ending signal has arrived, BatchTimedOut once the run's time
// limit is past; cheap enough for every line. Without a BatchSignals alive no signal is ever
// noted, so in-process tests run unaffected.
void StopIfSignalled();

}  // namespace tovmu
