// The program's command line: which of its three ways to run the words ask for (the interactive
// program on a configuration file, --reindex, --check), or --help, --version, or a usage error.
// What each mode then does is program.h, batch_reindex.h and batch_check.h.
#pragma once

#include <string>
#include <vector>

namespace tovmu {

enum class RunMode { kInteractive, kReindex, kCheck, kHelp, kVersion, kUsageError };

struct CommandLine {
  RunMode mode = RunMode::kInteractive;
  // kInteractive: the words as given, checked by the program's own start-up (its usage
  // screen covers a missing or extra word).
  std::vector<std::string> arguments;
  std::string config_path;         // kReindex, kCheck
  std::vector<std::string> names;  // kReindex: the databases named, none for all
  std::string problem;             // kUsageError: what is wrong, for standard error
};

// `arguments` are the words after the program name. An option is recognised as the first word
// only; any other first word beginning with "--" is refused rather than taken as a file name,
// so a mistyped option never creates a configuration file of that name (./--name still works).
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The text of --help: the three ways to run the program and the options.
const char* HelpText();

}  // namespace tovmu
