// main.cpp acts on the parsed command line; the program's start-up runs check_command_line
// once the display is up, so that the usage message appears on it.
#include "app/command_line.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "files/startup_file.h"
#include "platform/program_end.h"
#include "platform/text_screen.h"

namespace tovmu {
namespace {

// Builds a fresh CommandLine, so nothing taken from the words before the error (mode, paths,
// options) goes along with it. That drops the report format too, which is why ParseCommandLine
// looks for nagios again afterwards.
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

namespace {

bool IsBatchOption(std::string_view word) {
  for (std::string_view option : {"--format", "--metrics", "--timeout"}) {
    // The option must be the whole word or be followed at once by "=": "--format" and
    // "--format=json" match, "--formats" does not. The size is tested before the character is
    // read, which keeps the index inside the word.
    if (word == option ||
        (word.starts_with(option) && word.size() > option.size() && word[option.size()] == '=')) {
      return true;
    }
  }
  return false;
}

// Whether the words ask for the plugin's form, so that even a command line refused for
// another reason is answered as a plugin is expected to answer (UNKNOWN).
bool AsksForNagios(const std::vector<std::string>& arguments) {
  // Reads the raw words, because a refused command line carries no parsed format. With `--check
  // --other --format=nagios` the parsing stops at --other, yet the answer still takes the plugin's
  // form. The same holds for `--reindex --format=nagios`, where the format itself is the reason
  // for the refusal.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--format=nagios" ||
        (arguments[i] == "--format" && i + 1 < arguments.size() && arguments[i + 1] == "nagios")) {
      return true;
    }
  }
  return false;
}

// A whole number of seconds from 1 to kMaxTimeLimitSeconds, digits only.
std::optional<std::chrono::seconds> TimeLimitOf(std::string_view text) {
  // The limit of five characters keeps the number at 99999 or below, so std::stoi below cannot
  // overflow, and the digits test keeps it from meeting a sign or a blank. Leading zeros count as
  // characters: "000060" is refused for its length.
  if (text.empty() || text.size() > 5 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int seconds = std::stoi(std::string(text));
  if (seconds < 1 || seconds > kMaxTimeLimitSeconds) {
    return std::nullopt;
  }
  return std::chrono::seconds(seconds);
}

// One option of the batch modes (`option`, "--format" ..., with its value) into `command`;
// the problem when it cannot be taken.
std::string TakeOption(const std::string& option, const std::string& value, CommandLine& command) {
  BatchOptions& options = command.options;
  // BatchCommand sets the mode before it takes the first option, so the mode can be relied on here
  // wherever the option stands.
  const bool check = command.mode == RunMode::kCheck;
  if (option == "--format") {
    if (value == "plain") {
      options.format = ReportFormat::kPlain;
    } else if (value == "json") {
      options.format = ReportFormat::kJson;
    } else if (value == "nagios" && check) {
      options.format = ReportFormat::kNagios;
    } else if (value == "nagios") {
      return "--format=nagios goes with --check only";
    } else {
      return "--format takes plain, json or nagios, not \"" + value + "\"";
    }
    return {};
  }
  if (option == "--metrics") {
    if (value.empty()) {
      return "--metrics needs the name of the file to write";
    }
    options.metrics_path = value;
    return {};
  }
  // Only --timeout is left at this point, since BatchCommand passes on just the three options that
  // IsBatchOption knows. An option added there needs its own branch above this line, or its value
  // would be read as a time limit.
  if (!check) {
    return "--timeout goes with --check only";
  }
  options.time_limit = TimeLimitOf(value);
  if (!options.time_limit) {
    return "--timeout takes a whole number of seconds from 1 to " +
           std::to_string(kMaxTimeLimitSeconds) + ", not \"" + value + "\"";
  }
  return {};
}

// The words after --reindex or --check: options wherever they stand, the configuration file
// first of the others, then (--reindex) the names.
CommandLine BatchCommand(const std::vector<std::string>& arguments) {
  CommandLine command;
  const std::string& mode = arguments.front();
  // ParseCommandLine calls this only when the first word is --reindex or --check, so whatever is
  // not the one is the other.
  command.mode = mode == "--reindex" ? RunMode::kReindex : RunMode::kCheck;
  std::vector<std::string> words;
  std::vector<std::string> given;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    // One dash does not make an option: "-x" is kept as a file or database name. A bare "--" does
    // count as one and is refused below as unknown; it does not end the options as it does for
    // --export and --import.
    if (!word.starts_with("--")) {
      words.push_back(word);
      continue;
    }
    if (!IsBatchOption(word)) {
      return UsageError("unknown option " + word + " for " + mode);
    }
    std::size_t equals = word.find('=');
    // Without an "=" the position is npos, and substr then gives the whole word. With one, the
    // split is at the first: "--metrics=a=b" gives the option "--metrics" and the value "a=b".
    std::string option = word.substr(0, equals);
    std::string value;
    if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next word is the value whatever it looks like, and stepping `i` over it keeps it from
      // being read again as an option or a name. In `--format --metrics` the value of --format is
      // "--metrics", which TakeOption refuses.
      value = arguments[++i];
    } else {
      return UsageError(option + " needs a value");
    }
    // The names are compared with their values already cut off, so `--format=json --format plain`
    // is caught although the two words differ in form.
    if (std::find(given.begin(), given.end(), option) != given.end()) {
      return UsageError(option + " is given twice");
    }
    given.push_back(option);
    if (std::string problem = TakeOption(option, value, command); !problem.empty()) {
      return UsageError(problem);
    }
  }
  // Checked only after the loop, as the configuration file may stand behind the options. It also
  // ensures there is a first word for the lines below to take.
  if (words.empty() || words.front().empty()) {
    return UsageError(mode + " needs the configuration file");
  }
  if (command.mode == RunMode::kCheck && words.size() > 1) {
    return UsageError("--check takes one configuration file and no database names");
  }
  command.config_path = words.front();
  // With the configuration file as the only word this range is empty, which for --reindex means
  // every database.
  command.names.assign(words.begin() + 1, words.end());
  return command;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine command;
  // rfind from position 0 can match only at the very start, so this is a prefix test. An empty
  // command line also goes on as interactive, and check_command_line then answers it with the
  // usage screen.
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
    command = BatchCommand(arguments);
  } else if (option == "--export" || option == "--import") {
    command.mode = option == "--import" ? RunMode::kImport : RunMode::kExport;
    // The mode word itself is left out of what is passed on. The parser writes into command.csv as
    // it goes, so on a refusal the whole command is replaced and no half-filled request remains.
    std::string wrong = ParseCsvCommand(command.mode == RunMode::kImport,
                                        {arguments.begin() + 1, arguments.end()}, command.csv);
    if (!wrong.empty()) {
      command = UsageError(std::move(wrong));
    }
  } else if (IsBatchOption(option)) {
    // Cuts off a value, so that `--timeout=5` as the first word is reported as "--timeout goes
    // with --check or --reindex".
    command = UsageError(option.substr(0, option.find('=')) + " goes with --check or --reindex");
  } else {
    command = UsageError("unknown option " + option);
  }
  // Has to follow all the branches above, since each UsageError starts again with the default
  // format.
  if (command.mode == RunMode::kUsageError && AsksForNagios(arguments)) {
    command.options.format = ReportFormat::kNagios;
  }
  return command;
}

// The adjacent literals join into one constant string, so the pointer stays valid for the whole
// run and nothing has to be freed. Each piece needs its own "\n", or two lines of the text would
// run together.
const char* HelpText() {
  return "Usage: tovmu CONFIG-FILE\n"
         "       tovmu --reindex [--format=FORMAT] [--metrics=FILE] CONFIG-FILE [NAME...]\n"
         "       tovmu --check [--format=FORMAT] [--metrics=FILE] [--timeout=SECONDS]\n"
         "             CONFIG-FILE\n"
         "       tovmu --export [OPTION...] CONFIG-FILE DATABASE [FILE]\n"
         "       tovmu --import [OPTION...] CONFIG-FILE DATABASE FILE\n"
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
         "                       are what its data file gives today and were built after\n"
         "                       its last change; writes nothing but a metrics file;\n"
         "                       exit status 0 when all are up to date, 1 otherwise\n"
         "  --format=FORMAT      the report on standard output: plain (the default),\n"
         "                       json (one JSON document), or with --check nagios (the\n"
         "                       monitoring plugin's line; exit status 0 OK, 1 WARNING,\n"
         "                       2 CRITICAL, 3 UNKNOWN)\n"
         "  --metrics=FILE       also write the run's figures to FILE in the Prometheus\n"
         "                       text format, replacing it whole (for a node exporter's\n"
         "                       textfile collector)\n"
         "  --timeout=SECONDS    end a check that takes longer, as UNKNOWN (status 3 with\n"
         "                       nagios, 1 otherwise)\n"
         "  --export             write DATABASE's data file (its name, any case, or its\n"
         "                       number) as CSV to FILE, or to standard output when FILE is\n"
         "                       - or missing: a column per field, trailing blanks dropped,\n"
         "                       a first row of names, UTF-8; --no-header, --bom (the mark\n"
         "                       spreadsheets look for), --cp437 (the bytes unchanged),\n"
         "                       --delimiter=;|tab\n"
         "  --import             replace DATABASE's data file by the rows of the CSV FILE\n"
         "                       (- reads standard input) and rebuild its index files, only\n"
         "                       when every row fits its fields; --delimiter=;|tab, --header\n"
         "                       or --no-header (else a first row of the names is skipped),\n"
         "                       --cp437, --cut (cut long values, and say so), --sort (on\n"
         "                       the leftmost field), --dry-run (check only, change nothing)\n"
         "  --help               show this text and exit\n"
         "  --version            show the version and exit\n"
         "\n"
         "Exit status 1 also when a report, this text or the version cannot be written to\n"
         "standard output, or an export or import was refused (then nothing was changed);\n"
         "2: the command line or the configuration file cannot be used (3 with\n"
         "--format=nagios). See tovmu(1).\n";
}

void check_command_line(Session& session, const std::vector<std::string>& arguments) {
  // One word names the file; more than one is as wrong as none (a name that the shell split in
  // two). The file is only measured here, never created: a missing one gives the usage message.
  session.config_path = arguments.size() == 1 ? arguments.front() : std::string();
  // An empty path stands for no word, several words or one empty word; each of these goes straight
  // to the usage screen without measuring a file.
  if (!session.config_path.empty()) {
    std::int64_t length = 0;
    session.errors.check(ConfigurationFileLength(session.config_path, length),
                         error_location::kNone);
    if (length >= 2) {
      return;
    }
  }
  ShowUsage(session);
  // Thrown after the message is drawn, so the caller never goes on without a usable path: a normal
  // return from this function means config_path is set.
  throw ProgramEnd(exit_status::kUsage, true);
}

}  // namespace tovmu
