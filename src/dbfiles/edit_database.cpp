#include "dbfiles/edit_database.h"

#include <string>

#include "catalogue/database_list.h"
#include "dbfiles/data_file_lines.h"
#include "dbfiles/derived_files.h"
#include "dbfiles/index_builder.h"
#include "dbfiles/rebuild_pending.h"
#include "shell/frame.h"
#include "shell/input_field.h"
#include "shell/number_format.h"
#include "support/string_array.h"

namespace tovmu {
namespace {

constexpr std::string_view kTitle = "Edit a Database";
// The editor leaves the keyboard with whatever was typed while it closed; this many polls
// throw it away so that it cannot answer the save question.
constexpr int kFlushPolls = 50;

void ShowTitle(Session& session, std::string_view title, int column) {
  show_status_title(session, title, column, colours::kWhite, colours::kRed);
}

// The chosen entry number, or 0 for none.
int SelectDatabase(Session& session, const Catalogue& catalogue) {
  Console& console = session.console;
  ShowTitle(session, kTitle, 32);
  list_databases(session, catalogue);
  console.print_line();
  console.print("Select a file # to edit ( ENTER ) = None? ");
  console.locate(std::nullopt, 45);
  int choice = NumericValue(input_field(session, 2));
  return choice >= 1 && choice <= catalogue.database_count ? choice : 0;
}

// A data file that exists but cannot be read is not opened as an empty text: saving that would
// replace the file with nothing.
void RefuseUnreadable(Session& session, const std::string& cause) {
  Console& console = session.console;
  console.beep();
  console.print_line();
  console.print_line("The data file cannot be edited; it was left as it was:");
  console.print_line(cause);
  press_a_key(session);
}

void RunEditor(Session& session, DirectVideo& video, EditState& state, const std::string& path) {
  Console& console = session.console;
  console.view_print(1, TextScreen::kRows);
  EditorParams& params = state.params;
  params.textAttr = IsColourMonitor(MonitorType(video)) ? 0x17 : 0x07;
  console.locate(1, 1);
  params.windowRows = 24;
  params.windowCols = 79;
  params.wrapMargin = 0;
  params.tabWidth = 4;
  params.frameFlag = 0;
  std::string key_text;
  int action = 0;
  console.set_quit_trap(false);
  EditText(video, console, state.lines, key_text, action, params, path);
  for (int poll = 0; poll < kFlushPolls; ++poll) {
    console.inkey();
  }
  console.set_quit_trap(true);
  console.view_print(1, TextScreen::kRows);
  console.cls();
}

// Rows 4-23 cleared under the operation's title, after the editor had the whole screen.
void RedrawScreen(Session& session) {
  Console& console = session.console;
  session.redraw_only = true;
  redraw_frame(session);
  ShowTitle(session, kTitle, 32);
  console.view_print(4, 23);
  console.colour(colours::kLightCyan, colours::kBlue);
  console.cls();
}

bool AskYes(Session& session, int row, std::string_view question, int field_column) {
  Console& console = session.console;
  console.locate(row, 1);
  console.print(question);
  console.locate(std::nullopt, field_column);
  return !AnswerIsNo(input_field(session, 1));
}

void Save(Session& session, LineArray& lines, const std::string& path) {
  Console& console = session.console;
  ShowTitle(session, "Saving the Database", 30);
  console.colour(colours::kLightCyan, colours::kBlue);
  console.view_print(4, 23);
  int blanked = ToSavedForm(lines);
  if (blanked > 0) {
    console.locate(7, 1);
    console.print_integer(blanked);
    console.print_line(blanked == 1 ? "line held a line-end or end-of-file code,"
                                    : "lines held line-end or end-of-file codes,");
    console.print_line("which the data file keeps as blanks.");
    press_a_key(session);
  }
  session.errors.check(WriteDataFile(path, lines), error_location::kSaveDataFile);
}

}  // namespace

void edit_database(Session& session, Catalogue& catalogue, DirectVideo& video, EditState& state) {
  int choice = SelectDatabase(session, catalogue);
  if (choice == 0) {
    return;
  }
  session.current_database = choice;
  const std::string path = DataFileName(catalogue.entry(choice).database_name);

  LoadResult loaded = LoadDataFile(session, path, state.lines);
  if (loaded.outcome == LoadOutcome::kUnreadable) {
    RefuseUnreadable(session, loaded.cause);
    return;
  }
  RunEditor(session, video, state, path);
  RedrawScreen(session);

  if (!AskYes(session, 7, "Save the changes ( ENTER ) = yes? ", 34)) {
    return;
  }
  session.console.print_line();
  if (AskYes(session, 8, "Sort this database keying on the leftmost field ( ENTER ) = yes? ", 66)) {
    ShowTitle(session, "Sorting the Database", 30);
    session.console.colour(colours::kLightCyan, colours::kBlue);
    SortStrings(state.lines.elements(), 1, state.lines.capacity(), 0);
  }
  // Written before the data file is replaced, removed by the build: a run stopped in between
  // leaves it, and the next run rebuilds the stale index files (rebuild_pending.h).
  RebuildNote note(catalogue.entry(choice).database_name);
  Save(session, state.lines, path);
  note.keep();
  build_index_files(session, catalogue);
}

}  // namespace tovmu
