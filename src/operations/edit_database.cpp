#include "operations/edit_database.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "doorfiles/data_file_lines.h"
#include "doorfiles/derived_files.h"
#include "doorfiles/rebuild_pending.h"
#include "editor/edit_text.h"
#include "editor/field_layout.h"
#include "files/edit_lock.h"
#include "files/file_identity.h"
#include "operations/database_list.h"
#include "operations/edit_notes.h"
#include "operations/edit_recovery.h"
#include "operations/index_builder.h"
#include "shell/frame.h"
#include "shell/input_field.h"
#include "shell/message_screen.h"
#include "shell/word_wrap.h"
#include "support/string_array.h"

namespace tovmu {
namespace {

constexpr std::string_view kTitle = "Edit a Database";
constexpr DatabaseQuestion kSelection = {
    .title = kTitle,
    .title_foreground = colours::kWhite,
    .title_background = colours::kRed,
    .question = "Select a file # to edit ( ENTER ) = None? ",
    .field_column = 45,
    .place = QuestionPlace::kBelowList,
};

// The editor leaves the keyboard with whatever was typed while it closed; this many polls
// throw it away so that it cannot answer the save question.
constexpr int kFlushPolls = 50;
// Where the operation's notes begin: the row of the save question.
constexpr int kNoteRow = 7;

void ShowTitle(Session& session, std::string_view title, int column) {
  show_status_title(session, title, column, colours::kWhite, colours::kRed);
}

// A data file that exists but cannot be read is not opened as an empty text: saving that would
// replace the file with nothing. Said under the selection, one cleared row below it.
void RefuseUnreadable(Session& session, const std::string& cause) {
  Console& console = session.console;
  console.beep();
  console.print_line();
  print_wrapped(console, "");
  show_message(session, {"The data file cannot be edited; it was left as it was:", cause});
}

// One edit of a data file at a time, whichever configuration or spelling leads to it: the lock
// is held from before the load until the operation ends. Refused, the operation says why under
// the selection and goes back to the menu with every file as it was.
bool TakeEditLock(Session& session, EditLock& lock, const std::string& path) {
  switch (lock.try_lock(path)) {
    case EditLock::Attempt::kTaken:
      return true;
    case EditLock::Attempt::kHeldByAnother: {
      Console& console = session.console;
      console.beep();
      console.print_line();
      print_wrapped(console, "");
      show_message(session, EditLockedNote(path, lock.holder()));
      return false;
    }
    case EditLock::Attempt::kFailed:
      // A directory that is not there holds no file to lose, and the save says why it cannot
      // write there, as it always has; another copy that gets as far finds the file created
      // when it saves (SaveOverOtherWriter).
      if (lock.failure().error == error_number::kPathNotFound) {
        return true;
      }
      RefuseUnreadable(session, lock.failure().cause);
      return false;
  }
  return false;
}

// The database's fields as the editor works with them.
FieldLayout FieldsOf(const CatalogueEntry& entry) {
  std::vector<int> widths;
  for (int field = 1; field <= entry.field_count; ++field) {
    widths.push_back(entry.width_of(field));
  }
  return FieldLayout(widths, entry.heading);
}

void RunEditor(Session& session, DirectVideo& video, EditState& state, const std::string& path,
               EditCopy& copy, const CatalogueEntry& entry) {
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
  EditText(video, console, state.lines, key_text, action, params, path,
           KeeperOf(copy, path, state.lines, state.past_editor), FieldsOf(entry));
  for (int poll = 0; poll < kFlushPolls; ++poll) {
    console.inkey();
  }
  console.set_quit_trap(true);
  console.view_print(1, TextScreen::kRows);
  console.cls();
}

// The work region cleared under the operation's title, after the editor had the whole screen.
void RedrawScreen(Session& session) {
  redraw_frame(session, FrameMode::kRedrawOnly);
  ShowTitle(session, kTitle, 32);
  clear_work_region(session);
}

bool AskYes(Session& session, int row, std::string_view question, int field_column) {
  Console& console = session.console;
  console.locate(row, 1);
  console.print(question);
  console.locate(std::nullopt, field_column);
  return !AnswerIsNo(input_field(session, 1));
}

// Before anything is sorted or written: a program that is not this one (another editor, a copy over
// FTP) may have written the data file since it was loaded. Then it says so and asks; true to save
// over it, and what stands there now is what a later save (after a failed one) holds against;
// false to go back into the editor with the lines as they are.
bool SaveOverOtherWriter(Session& session, std::optional<FileIdentity>& loaded,
                         const std::string& path) {
  std::optional<FileIdentity> now = DataFileIdentity(path);
  if (now == loaded) {
    return true;
  }
  Console& console = session.console;
  console.beep();
  clear_work_region(session);
  console.locate(kNoteRow, 1);
  for (const std::string& paragraph : ChangedFileNote(path, loaded, now)) {
    print_wrapped(console, paragraph);
  }
  print_wrapped(console, "");
  constexpr std::string_view kBackQuestion = "Go back to the editor ( ENTER ) = yes? ";
  if (AskYes(session, console.row(), kBackQuestion, static_cast<int>(kBackQuestion.size()))) {
    return false;
  }
  console.cls();
  loaded = now;
  return true;
}

// Says what the saved form changes, if anything, and writes the data file. A failure shows its
// cause and returns false with every line as it was, so the operator can go back into the
// editor and save again. The file found other than `loaded` just before the new one replaces
// it is such a failure too (another program wrote it while this one was saved); the next save
// asks about it (SaveOverOtherWriter).
bool Save(Session& session, const EditState& state, const std::string& path,
          const std::optional<FileIdentity>& loaded) {
  Console& console = session.console;
  ShowTitle(session, "Saving the Database", 30);
  console.colour(colours::kLightCyan, colours::kBlue);
  enter_work_region(session);
  std::vector<std::string> note = SavedFormNote(SavedFormChangesOf(state.lines, state.past_editor));
  if (!note.empty()) {
    show_message_in_work_region(session, kNoteRow, note);
  }
  FileStatus written = WriteDataFile(path, state.lines, state.past_editor,
                                     [&] { return DataFileIdentity(path) == loaded; });
  if (written.ok()) {
    return true;
  }
  console.beep();
  show_message_in_work_region(session, kNoteRow, FailedSaveNote(written.cause));
  return false;
}

}  // namespace

void edit_database(Session& session, Catalogue& catalogue, DirectVideo& video, EditState& state) {
  int choice = select_database(session, catalogue, kSelection);
  if (choice == 0) {
    return;
  }
  const std::string path = DataFileName(catalogue.entry(choice).database_name);
  EditLock edit_lock;
  if (!TakeEditLock(session, edit_lock, path)) {
    return;
  }

  LoadResult loaded = LoadDataFile(session.console.machine(), path, state.lines);
  state.past_editor = std::move(loaded.past_editor);
  if (loaded.outcome == LoadOutcome::kUnreadable) {
    RefuseUnreadable(session, loaded.cause);
    return;
  }
  // The edit's recovery copy: offered when one is there, written while the editor runs, gone
  // once the text is saved or thrown away (edit_recovery.h).
  EditCopy copy = CopyOfEdit(session, catalogue.entry(choice).database_name, path, loaded.identity);
  if (offer_recovery(session, path, copy, state.lines, state.past_editor) ==
      RecoveryAnswer::kBackToMenu) {
    return;
  }
  if (NeedsLongFileNote(loaded.line_count)) {
    show_message_in_work_region(session, kNoteRow, LongFileNote(path, loaded.line_count));
  }
  // A save that fails goes back into the editor with the lines as they were left, and so does
  // one that finds the file written by another program, unless told to save over it; that is
  // asked after the two questions and before the sort, so that going back finds the lines as
  // the operator left them.
  for (;;) {
    RunEditor(session, video, state, path, copy, catalogue.entry(choice));
    RedrawScreen(session);
    if (!AskYes(session, 7, "Save the changes ( ENTER ) = yes? ", 34)) {
      if (RemoveEditCopy(copy, path)) {
        session.console.locate(8, 1);
        show_message(session, {"The edit was thrown away, and its recovery copy removed."});
      }
      return;
    }
    session.console.print_line();
    const bool sort =
        AskYes(session, 8, "Sort this database keying on the leftmost field ( ENTER ) = yes? ", 66);
    if (!SaveOverOtherWriter(session, loaded.identity, path)) {
      continue;
    }
    if (sort) {
      ShowTitle(session, "Sorting the Database", 30);
      session.console.colour(colours::kLightCyan, colours::kBlue);
      SortStrings(state.lines.elements(), 1, state.lines.capacity(), 0);
    }
    // Written before the data file is replaced, removed by the build: a run stopped in between
    // leaves it, and the next run rebuilds the stale index files (rebuild_pending.h). A save
    // that fails takes it away again.
    RebuildNote note(catalogue.entry(choice).database_name);
    if (Save(session, state, path, loaded.identity)) {
      RemoveEditCopy(copy, path);
      note.keep();
      break;
    }
  }
  build_index_files(session, catalogue, choice);
}

}  // namespace tovmu
