// The program's entry: reads the command line (command_line.h), answers --help and --version,
// runs the batch modes (--reindex, --check, --export, --import) without any display, or picks the
// interactive program's display (the terminal, or a display without one when standard input or
// output is redirected), runs the program and turns its end into an exit status. Without a terminal
// the interactive program can only finish its command-line check: its usage message comes out as
// plain lines, and anything that would wait for a key ends the run with a message instead.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/batch_check.h"
#include "app/batch_export.h"
#include "app/batch_import.h"
#include "app/batch_io.h"
#include "app/batch_reindex.h"
#include "app/batch_signals.h"
#include "app/check_outcome.h"
#include "app/command_line.h"
#include "app/deadline_watch.h"
#include "app/journal_priority.h"
#include "app/json_report.h"
#include "app/nagios_report.h"
#include "app/program.h"
#include "app/report_output.h"
#include "app/run_report.h"
#include "files/owned_descriptor.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/no_terminal_display.h"
#include "platform/screen_text.h"
#include "platform/terminal_display.h"

namespace {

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

// What a check past its time limit ends with when it cannot stop by itself (deadline_watch.h):
// the report of a run that timed out, in the form asked for.
std::optional<tovmu::DeadlineWatch> WatchTimeLimit(const tovmu::CommandLine& command) {
  const tovmu::BatchOptions& options = command.options;
  if (!options.time_limit) {
    return std::nullopt;
  }
  tovmu::RunOutcome timed_out;
  timed_out.configuration = command.config_path;
  timed_out.stop = tovmu::RunStop::kTimedOut;
  timed_out.stop_cause = tovmu::TimeLimitCause(options);
  timed_out.started = timed_out.ended = tovmu::RealTimeNow();
  std::string out;
  int status = tovmu::exit_status::kFailure;
  if (options.format == tovmu::ReportFormat::kNagios) {
    out = tovmu::NagiosLine(timed_out);
    status = tovmu::NagiosStatus(timed_out);
  } else if (options.format == tovmu::ReportFormat::kJson) {
    out = tovmu::JsonReport(timed_out);
  }
  return std::optional<tovmu::DeadlineWatch>(std::in_place, *options.time_limit, out,
                                             tovmu::ReportLine(timed_out.stop_cause) + "\n",
                                             status);
}

// The batch modes need no terminal whatever standard input and output are; the progress line
// appears on standard error only when that is a terminal. Under systemd their error lines are
// the journal's errors (journal_priority.h).
// A report that cannot be written whole fails the run (report_output.h); in the plugin's form
// that is UNKNOWN.
int RunBatch(const tovmu::CommandLine& command) {
  tovmu::BatchSignals signals;
  tovmu::ReportOutput report(STDOUT_FILENO);
  tovmu::ErrorOutput err(std::cerr, STDERR_FILENO, std::getenv("JOURNAL_STREAM"));
  tovmu::BatchStreams io{report.stream(), err.stream(), isatty(STDERR_FILENO) != 0};
  int status = 0;
  if (command.mode == tovmu::RunMode::kExport || command.mode == tovmu::RunMode::kImport) {
    const bool exporting = command.mode == tovmu::RunMode::kExport;
    status = exporting ? tovmu::RunExport(command.csv, io)
                       : tovmu::RunImport(command.csv, io, STDIN_FILENO);
    // An export to standard output writes the CSV there, which is no report.
    return tovmu::FinishReport(report, status, err.stream(), exporting ? "the CSV" : "the report");
  }
  {
    std::optional<tovmu::DeadlineWatch> watch = WatchTimeLimit(command);
    status = command.mode == tovmu::RunMode::kReindex
                 ? tovmu::RunReindex(command.config_path, command.names, io, command.options)
                 : tovmu::RunCheck(command.config_path, io, command.options);
  }
  if (command.options.format == tovmu::ReportFormat::kNagios && !report.finish()) {
    tovmu::FinishReport(report, status, err.stream());
    return static_cast<int>(tovmu::Severity::kUnknown);
  }
  return tovmu::FinishReport(report, status, err.stream());
}

// A malformed command line, on standard error; an error of the journal's too, since a unit
// whose command line is wrong is the administrator's to mend. A monitoring plugin's command
// line (--format=nagios) gets the plugin's answer as well: UNKNOWN on standard output, status 3.
int RefuseCommandLine(const tovmu::CommandLine& command) {
  tovmu::ErrorOutput err(std::cerr, STDERR_FILENO, std::getenv("JOURNAL_STREAM"));
  err.stream() << tovmu::ReportLine(command.problem) << "\nTry 'tovmu --help'.\n";
  err.stream().flush();
  if (command.options.format == tovmu::ReportFormat::kNagios) {
    tovmu::ReportOutput output(STDOUT_FILENO);
    output.stream() << tovmu::NagiosUnknownLine(command.problem);  // its names shown visibly
    output.finish();
    return static_cast<int>(tovmu::Severity::kUnknown);
  }
  return tovmu::exit_status::kUsage;
}

// --help and --version: a text that does not reach standard output (a full disk, /dev/full, a
// closed descriptor) fails the run, as a batch report does, so a script that reads it never
// takes nothing for the text.
int PrintText(std::string_view text, std::string_view what) {
  tovmu::ReportOutput output(STDOUT_FILENO);
  output.stream() << text;
  return tovmu::FinishReport(output, tovmu::exit_status::kSuccess, std::cerr, what);
}

// A standard descriptor that was closed when the program started gets /dev/null, opened for
// reading only. No file the program opens can then take its number, where a report line would
// land in it, and a write to it still fails, so a closed standard output is reported as one
// that cannot be written.
void OccupyClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) {
      continue;
    }
    tovmu::OwnedDescriptor opened(open("/dev/null", O_RDONLY));  // the lowest free number: this one
    if (opened.get() == fd) {
      [[maybe_unused]] int kept = opened.release();  // it stays, as the standard descriptor
    } else if (opened.is_open()) {
      dup2(opened.get(), fd);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  OccupyClosedStandardDescriptors();
  tovmu::CommandLine command = tovmu::ParseCommandLine({argv + 1, argv + argc});
  try {
    switch (command.mode) {
      case tovmu::RunMode::kHelp:
        return PrintText(tovmu::HelpText(), "the help text");
      case tovmu::RunMode::kVersion:
        return PrintText(std::string("tovmu ") + TOVMU_VERSION + "\n", "the version");
      case tovmu::RunMode::kUsageError:
        return RefuseCommandLine(command);
      case tovmu::RunMode::kReindex:
      case tovmu::RunMode::kCheck:
      case tovmu::RunMode::kExport:
      case tovmu::RunMode::kImport:
        return RunBatch(command);
      case tovmu::RunMode::kInteractive:
        break;
    }
    if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
      return RunWithoutTerminal(command.arguments);
    }
    return RunOnTerminal(command.arguments);
  } catch (const tovmu::TerminalUnavailable& unavailable) {
    std::fprintf(stderr, "%s\n", unavailable.what());
    return tovmu::exit_status::kFailure;
  } catch (const std::exception& failure) {
    // The display's destructor has given the terminal back by now.
    std::fprintf(stderr, "%s\n",
                 tovmu::ReportLine(std::string("internal error: ") + failure.what()).c_str());
    return tovmu::exit_status::kInternalError;
  }
}
