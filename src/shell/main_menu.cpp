/*
 * Draws the menu, reads a choice and runs the matching operation, over and over. Each pass redraws
 * the whole menu, so an operation need not restore the screen. The loop ends only by exception:
 * choice 5 throws QuitKeyPressed, and whatever an operation throws passes through too.
 */
#include "shell/main_menu.h"

#include "files/number_format.h"
#include "platform/program_end.h"
#include "platform/text_screen.h"
#include "shell/frame.h"
#include "shell/input_field.h"

namespace tovmu {
namespace {

constexpr int kQuitChoice = 5;

void ShowMenu(Session& session) {
  Console& console = session.console;
  show_status_title(session, "Select an Option", 32, colours::kLightGrey, colours::kBlue);
  clear_work_region(session);
  static constexpr std::string_view kChoices[] = {
      "[1] Reindex an Existing Database (Text file)",
      "[2] Add a database",
      "[3] Delete a database",
      "[4] Edit a Database",
      "[5] Quit - Exit Program",
  };
  int row = 5;
  for (std::string_view choice : kChoices) {
    console.locate(row++, 10);
    console.print(choice);
  }
  console.locate(11, 10);
  console.print("Select [1-5]? ");
}

int ReadMenuChoice(Session& session) {
  for (;;) {
    // The 14-character prompt starts at column 10, so the field starts at 10 + 14 = 24. The row
    // stays the prompt's, and a retry blanks the refused answer.
    session.console.locate(std::nullopt, 24);
    int choice = NumericValue(input_field(session, 1));
    if (choice >= 1 && choice <= kQuitChoice) {
      return choice;
    }
  }
}

}  // namespace

void main_menu(Session& session, MenuOperations& operations) {
  for (;;) {
    ShowMenu(session);
    switch (ReadMenuChoice(session)) {
      case 1:
        operations.reindex_database(session);
        break;
      case 2:
        if (operations.can_add_database()) {
          operations.add_database(session);
        }
        break;
      case 3:
        operations.delete_database(session);
        break;
      case 4:
        operations.edit_database(session);
        break;
      case kQuitChoice:
        throw QuitKeyPressed();
    }
  }
}

void quit_handler(Session& session) {
  Console& console = session.console;
  console.set_quit_trap(false);
  // cls clears the print region, so that is widened first; rows outside it would keep their text.
  console.view_print(1, TextScreen::kRows);
  console.cls();
}

}  // namespace tovmu
