// The ways a run of the program ends. They are exceptions that unwind to main, so every file
// and the terminal are released on the way by their destructors. Here too, for every layer that
// ends a run or reports on standard error, the exit statuses and the prefix of a report.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/visible_text.h"

namespace tovmu {

namespace exit_status {
constexpr int kSuccess = 0;
// The run failed: the error handler's end, no terminal to work on, the terminal gone; some
// database was not rebuilt (--reindex), or is not up to date (--check).
constexpr int kFailure = 1;
// The command line or the configuration file cannot be used; nothing was done (the usage
// message, a wrong option, a configuration file the batch modes cannot read).
constexpr int kUsage = 2;
// A run ended by signal n exits with kSignalBase + n, as a shell reports a process killed by it.
constexpr int kSignalBase = 128;
// A fault of the program itself that reached main (sysexits' EX_SOFTWARE).
constexpr int kInternalError = 70;
}  // namespace exit_status

// What every report of the program's own on standard error starts with.
constexpr std::string_view kReportPrefix = "tovmu: ";

// A report: the prefix, then the text with its control codes shown (visible_text.h), since
// it may hold a name from outside.
inline std::string ReportLine(std::string_view text) {
  std::string report(kReportPrefix);
  AppendVisible(text, report);
  return report;
}

// F1 was pressed while the quit-key trap was armed.
class QuitKeyPressed : public std::exception {
 public:
  const char* what() const noexcept override { return "quit key pressed"; }
};

// The program ends with a status; `keep_screen` leaves the screen's last content visible
// after the end (the usage message, the error handler's numbers); `report` is a plain message
// for standard error, printed once the terminal has been restored.
class ProgramEnd : public std::exception {
 public:
  ProgramEnd(int status, bool keep_screen, std::string report = {})
      : status_(status), keep_screen_(keep_screen), report_(std::move(report)) {}

  int status() const { return status_; }
  bool keep_screen() const { return keep_screen_; }
  const std::string& report() const { return report_; }
  const char* what() const noexcept override {
    return report_.empty() ? "program end" : report_.c_str();
  }

 private:
  int status_;
  bool keep_screen_;
  std::string report_;
};

}  // namespace tovmu
