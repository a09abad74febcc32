// The display of a run without a terminal (standard input or output redirected): shows
// nothing and has no keys. A run that gets as far as waiting for a key ends there with a plain
// report, so only what the program does before its first wait (the command-line check and its
// usage message) happens; main prints the kept screen as plain lines.
#pragma once

#include <string>

#include "platform/display.h"
#include "platform/program_end.h"

namespace tovmu {

class NoTerminalDisplay final : public Display {
 public:
  inline static const std::string kReport =
      ReportLine("needs a terminal (standard input and output must be a terminal)");

  void present(const TextScreen&) override {}
  // A poll (timeout 0) finds nothing; any wait ends the run with ProgramEnd, status 1, and so
  // does a long run of polls, which can only be a loop waiting for a key that never comes.
  void read_input(Keyboard& keyboard, std::chrono::milliseconds timeout) override;
  void idle_step(const TextScreen&, Keyboard&) override {}
  void beep() override {}
  bool has_colour() const override { return false; }

 private:
  long empty_polls_ = 0;
};

}  // namespace tovmu
