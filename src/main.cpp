// The program's entry: answers --help and --version, picks the display (the terminal, or a
// display without one when standard input or output is redirected), runs the program and turns
// its end into an exit status. Without a terminal only the command-line check can finish: its
// usage message comes out as plain lines, and anything that would wait for a key ends the run
// with a message instead.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/no_terminal_display.h"
#include "platform/screen_text.h"
#include "platform/terminal_display.h"

namespace {

constexpr const char* kHelp =
    "Usage: tovmu CONFIG-FILE\n"
    "Maintains the databases of the Tovrel Door listed in CONFIG-FILE: reindex, add, delete\n"
    "and edit them in a full-screen text interface (80 x 25). F1 quits at any time.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

void PrintLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
}

int Finish(const tovmu::RunResult& result) {
  if (!result.report.empty()) {
    std::fprintf(stderr, "%s\n", result.report.c_str());
  }
  return result.status;
}

int RunWithoutTerminal(const std::vector<std::string>& arguments) {
  tovmu::NoTerminalDisplay display;
  tovmu::SystemClock clock;
  tovmu::Machine machine(display, clock);
  tovmu::RunResult result = tovmu::RunProgram(machine, arguments);
  if (result.keep_screen) {
    PrintLines(tovmu::ScreenLines(machine.screen()));
  }
  return Finish(result);
}

int RunOnTerminal(const std::vector<std::string>& arguments) {
  tovmu::TerminalDisplay display;
  tovmu::SystemClock clock;
  tovmu::Machine machine(display, clock);
  tovmu::RunResult result = tovmu::RunProgram(machine, arguments);
  display.finish(machine.screen(), result.keep_screen);
  return Finish(result);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (arguments.size() == 1 && arguments.front() == "--help") {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (arguments.size() == 1 && arguments.front() == "--version") {
    std::printf("tovmu %s\n", TOVMU_VERSION);
    return 0;
  }
  try {
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
      return RunWithoutTerminal(arguments);
    }
    return RunOnTerminal(arguments);
  } catch (const tovmu::TerminalUnavailable& unavailable) {
    std::fprintf(stderr, "%s\n", unavailable.what());
    return 1;
  } catch (const std::exception& failure) {
    // The display's destructor has given the terminal back by now.
    std::fprintf(stderr, "tovmu: internal error: %s\n", failure.what());
    return 70;
  }
}
