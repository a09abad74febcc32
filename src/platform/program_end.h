// The ways a run of the program ends. They are exceptions that unwind to main, so every file
// and the terminal are released on the way by their destructors.
#pragma once

#include <stdexcept>
#include <string>

namespace tovmu {

// F1 was pressed while the quit-key trap was armed.
class QuitKeyPressed : public std::exception {
 public:
  const char* what() const noexcept override { return "quit key pressed"; }
};

// The headless display's script ran out while the program waited for a key.
class ScriptExhausted : public std::exception {
 public:
  const char* what() const noexcept override { return "key script exhausted"; }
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
