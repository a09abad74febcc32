// main.cpp acts on the parsed command line; the program's start-up runs check_command_line
// once the display is up, so that the usage message appears on it.
#include "app/command_line.h"

#include <cstdint>

#include "files/startup_file.h"
#include "platform/program_end.h"
#include "platform/text_screen.h"

namespace tovmu {
namespace {

CommandLine UsageError(std::string problem) {
  CommandLine command;
  command.mode = RunMode::kUsageError;
  command.problem = std::move(problem);
  return command;
}

void ShowUsage(Session& session) {
  Console& console = session.console;
  console.view_print(1, TextScreen::kRows);
  console.cls();
  console.locate(12, 10);
  console.print_line("You MUST include the path/name of the Tovrel config file when running");
  console.print_line();
  console.locate(std::nullopt, 10);
  console.print_line("`tovmu.exe'.  Example: TOVMU tovrel1.cfg");
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine command;
  if (arguments.empty() || arguments.front().rfind("--", 0) != 0) {
    command.arguments = arguments;
    return command;
  }
  const std::string& option = arguments.front();
  const std::size_t extra = arguments.size() - 1;
  if (option == "--help" || option == "--version") {
    if (extra != 0) {
      return UsageError(option + " takes no other words");
    }
    command.mode = option == "--help" ? RunMode::kHelp : RunMode::kVersion;
    return command;
  }
  if (option == "--reindex" || option == "--check") {
    if (extra == 0 || arguments[1].empty()) {
      return UsageError(option + " needs the configuration file");
    }
    if (option == "--check" && extra > 1) {
      return UsageError("--check takes one configuration file and no database names");
    }
    command.mode = option == "--reindex" ? RunMode::kReindex : RunMode::kCheck;
    command.config_path = arguments[1];
    command.names.assign(arguments.begin() + 2, arguments.end());
    return command;
  }
  return UsageError("unknown option " + option);
}

const char* HelpText() {
  return "Usage: tovmu CONFIG-FILE\n"
         "       tovmu --reindex CONFIG-FILE [NAME...]\n"
         "       tovmu --check CONFIG-FILE\n"
         "\n"
         "Maintains the databases of the Tovrel Door listed in CONFIG-FILE.\n"
         "\n"
         "  tovmu CONFIG-FILE    reindex, add, delete and edit the databases in a full-screen\n"
         "                       text interface (80 x 25); F1 quits at any time\n"
         "  --reindex            rebuild the .dat, .idx and .inx files of every database, or of\n"
         "                       the NAMEs given (matched ignoring case), without a terminal;\n"
         "                       one line per database on standard output, failures on\n"
         "                       standard error; exit status 0 when every one was rebuilt\n"
         "  --check              tell for each database whether its .dat, .idx and .inx files\n"
         "                       are what its data file gives today; writes nothing; exit\n"
         "                       status 0 when all are up to date, 1 otherwise\n"
         "  --help               show this text and exit\n"
         "  --version            show the version and exit\n"
         "\n"
         "Exit status 1 also when a report, this text or the version cannot be written to\n"
         "standard output; 2: the command line or the configuration file cannot be used.\n"
         "See tovmu(1).\n";
}

void check_command_line(Session& session, const std::vector<std::string>& arguments) {
  // One word names the file; more than one is as wrong as none (a name that the shell split in
  // two). The file is only measured here, never created: a missing one gives the usage message.
  session.config_path = arguments.size() == 1 ? arguments.front() : std::string();
  if (!session.config_path.empty()) {
    std::int64_t length = 0;
    session.errors.check(ConfigurationFileLength(session.config_path, length),
                         error_location::kNone);
    if (length >= 2) {
      return;
    }
  }
  ShowUsage(session);
  throw ProgramEnd(exit_status::kUsage, true);
}

}  // namespace tovmu
