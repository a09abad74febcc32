// The program's command line, all of its checks: which of its ways to run the words ask for
// (the interactive program on a configuration file, --reindex, --check, --export, --import),
// or --help, --version, or a usage error; and the interactive start-up's own check, with its
// usage screen. What each mode then does is program.h, batch_reindex.h, batch_check.h,
// batch_export.h and batch_import.h; the words of the last two are csv_command.h's.
#pragma once

#include <string>
#include <vector>

#include "app/batch_options.h"
#include "app/csv_command.h"
#include "shell/session.h"

namespace tovmu {

enum class RunMode {
  kInteractive,
  kReindex,
  kCheck,
  kExport,
  kImport,
  kHelp,
  kVersion,
  kUsageError
};

struct CommandLine {
  RunMode mode = RunMode::kInteractive;
  // kInteractive: the words as given, checked by the program's start-up (check_command_line:
  // its usage screen covers a missing or extra word).
  std::vector<std::string> arguments;
  std::string config_path;         // kReindex, kCheck
  std::vector<std::string> names;  // kReindex: the databases named, none for all
  BatchOptions options;            // kReindex, kCheck; and the format asked for, also when
                                   // the rest of the words are a usage error
  std::string problem;             // kUsageError: what is wrong, for standard error
  CsvCommand csv;                  // kExport, kImport (app/csv_command.h)
};

// `arguments` are the words after the program name. A mode is recognised as the first word
// only; any other first word beginning with "--" is refused rather than taken as a file name,
// so a mistyped option never creates a configuration file of that name (./--name still works).
// After --reindex or --check every word beginning with "--" is one of the modes' options,
// wherever it stands: --format=FORMAT (plain, json; nagios with --check), --metrics=FILE,
// --timeout=SECONDS (--check only, 1 to kMaxTimeLimitSeconds), each also as two words and each
// at most once.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text of --help: the three ways to run the program and the options.
const char* HelpText();

// The interactive program's start-up check of its words, on the display: sets the session's
// configuration path, or prints the usage message and throws ProgramEnd (kUsage, the screen
// kept) when the word is missing, there is more than one, or the file is missing or holds
// fewer than 2 bytes; nothing is created or opened for writing. A file that cannot be opened
// ends the run with a report.
void check_command_line(Session& session, const std::vector<std::string>& arguments);

}  // namespace tovmu
