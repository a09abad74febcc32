/*
 * Parses the words of an export or an import in one pass. TakeOption applies each option to the
 * command at once, while the other words are collected in order and become the configuration file,
 * database and CSV file once their count is right. Conflicts between options are judged after the
 * loop, so their order does not matter. An empty string means success; after a refusal the command
 * may be partly filled.
 */
#include "app/csv_command.h"

#include <cstddef>
#include <string_view>

namespace tovmu {
namespace {

constexpr std::string_view kDelimiterOption = "--delimiter";

// The delimiter a --delimiter value names; 0 for none of them.
char DelimiterNamed(std::string_view name) {
  if (name == ",") {
    return ',';
  }
  if (name == ";") {
    return ';';
  }
  if (name == "tab") {
    return '\t';
  }
  return 0;
}

// One option word (and, for --delimiter without "=", the word after it at `next`); what is
// wrong with it, or empty.
std::string TakeOption(bool import, const std::vector<std::string>& words, std::size_t& next,
                       CsvCommand& command, bool& header_given, bool& no_header_given) {
  const std::string& word = words[next];
  const std::string mode = import ? "--import" : "--export";
  if (word == kDelimiterOption || word.starts_with(std::string(kDelimiterOption) + "=")) {
    std::string value;
    if (word == kDelimiterOption) {
      if (next + 1 == words.size()) {
        return "--delimiter needs a value: \",\", \";\" or tab";
      }
      // `next` is the caller's loop index, so moving it here keeps the value from being taken for
      // a place as well.
      value = words[++next];
    } else {
      value = word.substr(kDelimiterOption.size() + 1);
    }
    const char delimiter = DelimiterNamed(value);
    if (delimiter == 0) {
      return "--delimiter takes \",\", \";\" or tab, not \"" + value + "\"";
    }
    // Set for both directions, so neither depends on the mode here. A repeated --delimiter
    // replaces the earlier one.
    command.export_options.delimiter = command.import_options.delimiter = delimiter;
    return {};
  }
  if (word == "--cp437") {
    command.export_options.cp437 = command.import_options.cp437 = true;
  } else if (word == "--no-header") {
    no_header_given = true;
  } else if (word == "--header" && import) {
    header_given = true;
  } else if (word == "--bom" && !import) {
    command.export_options.bom = true;
  } else if (word == "--cut" && import) {
    command.import_options.cut = true;
  } else if (word == "--sort" && import) {
    command.sort = true;
  } else if (word == "--dry-run" && import) {
    command.dry_run = true;
  } else {
    return mode + " has no option " + word;
  }
  return {};
}

}  // namespace

std::string ParseCsvCommand(bool import, const std::vector<std::string>& words,
                            CsvCommand& command) {
  const std::string mode = import ? "--import" : "--export";
  std::vector<std::string> places;
  bool header_given = false;
  bool no_header_given = false;
  bool options_ended = false;
  for (std::size_t next = 0; next < words.size(); ++next) {
    const std::string& word = words[next];
    // After the first "--" each word is a place, so a file may be called "--odd.csv"; a second
    // "--" is a place too. A single "-" never counts as an option.
    if (!options_ended && word == "--") {
      options_ended = true;
    } else if (!options_ended && word.starts_with("--")) {
      std::string wrong = TakeOption(import, words, next, command, header_given, no_header_given);
      if (!wrong.empty()) {
        return wrong;
      }
    } else {
      places.push_back(word);
    }
  }
  // An import needs exactly three places. An export may have two, and command.file then keeps its
  // default "-".
  const std::size_t needed = import ? 3 : 2;
  if (places.size() < needed || places.size() > 3) {
    return mode +
           (import ? " takes CONFIG-FILE DATABASE FILE" : " takes CONFIG-FILE DATABASE [FILE]");
  }
  if (places[0].empty() || places[1].empty() || (places.size() == 3 && places[2].empty())) {
    return mode + " takes no empty words";
  }
  if (header_given && no_header_given) {
    return "--header and --no-header cannot both be given";
  }
  if (command.export_options.bom && command.export_options.cp437) {
    return "--bom marks UTF-8 text, and --cp437 writes code page 437";
  }
  command.config_path = places[0];
  command.database = places[1];
  if (places.size() == 3) {
    command.file = places[2];
  }
  command.export_options.header = !no_header_given;
  // With neither flag given, an import detects the header row, while an export writes one.
  command.import_options.header = header_given      ? CsvHeaderRule::kPresent
                                  : no_header_given ? CsvHeaderRule::kAbsent
                                                    : CsvHeaderRule::kDetect;
  return {};
}

}  // namespace tovmu
