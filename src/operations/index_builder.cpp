#include "operations/index_builder.h"

#include <string>
#include <vector>

#include "catalogue/configuration_file.h"
#include "doorfiles/derived_build.h"
#include "doorfiles/derived_set_names.h"
#include "doorfiles/record_pass.h"
#include "platform/text_screen.h"
#include "shell/frame.h"
#include "shell/word_wrap.h"

namespace tovmu {
namespace {

constexpr int kCounterRow = 20;
constexpr int kCounterColumn = 41;
constexpr std::string_view kNothingChanged =
    "The index files and the configuration file were left as they were.";

// The build on the screen with the names worked out once by the caller. A failure goes to the
// error handler, which ends the program unless it passes the failure over (53, armed); such a
// failure comes back as it is.
//
// The counter is printed as the pass reports it, before each piece of the data file, and a
// quit-key step follows each print, so the screen presented in a step (where long work is
// presented) shows the count as it stands. A failure's screen shows the count the pass reached.
// The other ends clear the counter's row before anything is presented, and a print there would
// take a step that could end the build's last step, the configuration's rewrite, with a quit.
PassResult BuildOnScreen(Session& session, const DerivedSetNames& names,
                         const CatalogueEntry& entry) {
  Console& console = session.console;
  auto step = [&console] { console.machine().step(); };
  int shown = -1;  // the count in the counter's cells; -1 before the reading begins
  auto show_count = [&console, &shown](int lines) {
    if (shown < 0) {
      console.locate(kCounterRow, 25);
      console.colour(colours::kLightCyan, colours::kBlue);
      console.print("Indexing Item :");
      console.print_integer(lines);
      console.colour(colours::kYellow, colours::kRed);
    } else if (lines != shown) {
      console.locate(kCounterRow, kCounterColumn);
      console.print_integer(lines);
    }
    shown = lines;
    console.machine().step();
  };
  PassResult built = BuildDerivedSet(names, entry, BuildWatch{step, show_count});
  if (built.outcome == PassOutcome::kFailed) {
    if (shown >= 0 && built.lines != shown) {
      console.locate(kCounterRow, kCounterColumn);
      console.print_integer(built.lines);
    }
    session.errors.check(built.status, built.location);
  }
  return built;
}

void ShowIndexingTitle(Session& session, const CatalogueEntry& entry) {
  Console& console = session.console;
  console.colour(colours::kLightCyan, colours::kBlue);
  show_status_title(session, "Indexing ", 30, colours::kLightCyan, colours::kBlue);
  console.colour(colours::kYellow, colours::kRed);
  console.print(entry.database_name);
  console.colour(colours::kLightCyan, colours::kBlue);
  enter_work_region(session);
}

// The text centred on its rows from `row` on, in whole words (a long name or cause takes more
// than one row), control codes shown as "?"; returns the row after its last. The rows were
// cleared by the caller.
int PrintCentred(Console& console, int row, std::string_view text) {
  constexpr auto kWidth = static_cast<std::size_t>(TextScreen::kColumns);
  for (std::string line : WrapWords(text)) {
    for (char& c : line) {
      if (static_cast<unsigned char>(c) < 32) {
        c = '?';
      }
    }
    int column = line.size() < kWidth ? static_cast<int>((kWidth - line.size()) / 2) + 1 : 1;
    console.locate(row++, column);
    console.print(line);
  }
  return row;
}

// The other database whose derived files are this one's too, or 0.
int SharingDatabase(const Catalogue& catalogue, int number) {
  const std::string& name = catalogue.entry(number).database_name;
  for (int other = 1; other <= catalogue.database_count; ++other) {
    if (other != number && SameDerivedFiles(name, catalogue.entry(other).database_name)) {
      return other;
    }
  }
  return 0;
}

// `sharing` is the database whose derived files were just replaced too (0 for none): its
// index now holds this database's records, which the operator must hear of; so must they the
// build's notes (a derived file not given to its old owner, an old copy left), as many as the
// screen has room for below the warning.
void ShowCompletion(Session& session, const Catalogue& catalogue, int sharing,
                    const std::vector<std::string>& notes) {
  Console& console = session.console;
  console.colour(colours::kLightCyan, colours::kBlue);
  console.view_print(3, TextScreen::kRows);
  console.cls();
  console.colour(colours::kYellow, colours::kRed);
  int row = 16;
  if (sharing != 0) {
    const std::string& other = catalogue.entry(sharing).database_name;
    row = PrintCentred(console, row,
                       "Warning: database " + std::to_string(sharing) + " (" + other +
                           ") uses the same index files; they now hold this database.");
  }
  for (const std::string& note : notes) {
    if (row + static_cast<int>(WrapWords(note + ".").size()) - 1 > kWorkRegionBottom) {
      break;
    }
    row = PrintCentred(console, row, note + ".");
  }
  console.colour(colours::kLightCyan, colours::kBlue);
  console.locate(12, 31);
  console.print_line("Indexing Completed!");
  console.locate(std::nullopt, 33);
  console.print("Press any key");
  console.wait_key();
  console.locate(20, 1);
}

}  // namespace

void show_build_refusal(Session& session, const std::string& reason) {
  Console& console = session.console;
  console.colour(colours::kLightCyan, colours::kBlue);
  console.view_print(3, TextScreen::kRows);
  console.cls();
  console.colour(colours::kYellow, colours::kRed);
  int next = PrintCentred(console, 11, reason);
  console.colour(colours::kLightCyan, colours::kBlue);
  next = PrintCentred(console, next + 1, kNothingChanged);
  console.locate(next + 1, 33);
  console.print("Press any key");
  console.wait_key();
  console.locate(20, 1);
}

BuildOutcome write_derived_files(Session& session, const CatalogueEntry& entry) {
  switch (BuildOnScreen(session, DerivedSetNamesOf(entry.database_name), entry).outcome) {
    case PassOutcome::kDone:
      return BuildOutcome::kBuilt;
    case PassOutcome::kDataFileMissing:
      return BuildOutcome::kDataFileMissing;
    case PassOutcome::kTooManyLines:
      return BuildOutcome::kTooManyLines;
    case PassOutcome::kFailed:
      break;
  }
  return BuildOutcome::kFailed;
}

bool try_build_index_files(Session& session, Catalogue& catalogue, int number) {
  const CatalogueEntry& entry = catalogue.entry(number);
  ShowIndexingTitle(session, entry);
  session.errors.arm();

  DerivedSetNames names = DerivedSetNamesOf(entry.database_name);
  PassResult built = BuildOnScreen(session, names, entry);
  if (!built.done()) {
    show_build_refusal(session, PassRefusal(built, names.data_file, RefusalForm::kSentence));
    return false;
  }

  // The configuration file is written before the completion screen: "Indexing Completed!"
  // then means that the database is saved, and F1 at its key loses nothing.
  FileStatus saved = write_configuration(session.config_path, catalogue);
  if (!saved.ok()) {
    saved.cause += "; the configuration file was kept as it was";
  }
  session.errors.check(saved, error_location::kWriteConfiguration);
  ShowCompletion(session, catalogue, SharingDatabase(catalogue, number), built.notes);
  return true;
}

void build_index_files(Session& session, Catalogue& catalogue, int number) {
  try_build_index_files(session, catalogue, number);
}

}  // namespace tovmu
