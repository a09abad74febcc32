#include "shell/main_menu.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/program_end.h"
#include "shell/file_path.h"
#include "shell/frame.h"
#include "shell/input_field.h"
#include "shell/number_format.h"

namespace tovmu {
namespace {

constexpr int kQuitChoice = 5;

void ShowUsage(Session& session) {
  Console& console = session.console;
  console.view_print(1, 25);
  console.cls();
  console.locate(12, 10);
  console.print_line("You MUST include the path/name of the Tovrel config file when running");
  console.print_line();
  console.locate(std::nullopt, 10);
  console.print_line("`tovmu.exe'.  Example: TOVMU tovrel1.cfg");
}

// Opens the file for appending, which creates it when it is missing, and gives its length;
// a path that cannot be opened at all ends the program with a plain report. O_NONBLOCK keeps a
// pipe without a reader from holding the open for ever; it is refused instead.
off_t LengthOpeningForAppend(const std::string& name) {
  std::string path = ResolvePathToCreate(name);
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
  if (fd < 0) {
    throw ProgramEnd(
        1, false,
        "tovmu: cannot open the configuration file " + name + ": " + std::strerror(errno));
  }
  struct stat info {};
  int result = ::fstat(fd, &info);
  ::close(fd);
  return result == 0 ? info.st_size : 0;
}

void ShowMenu(Session& session) {
  Console& console = session.console;
  show_status_title(session, "Select an Option", 32, colors::kLightGrey, colors::kBlue);
  console.view_print(4, 23);
  console.color(colors::kLightCyan, colors::kBlue);
  console.cls();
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
    session.console.locate(std::nullopt, 24);
    int choice = NumericValue(input_field(session, 1));
    if (choice >= 1 && choice <= kQuitChoice) {
      return choice;
    }
  }
}

void ReindexSelection(Session& session, const MenuOperations& operations) {
  Console& console = session.console;
  operations.list_databases(session);
  show_status_title(session, "Reindex a Database", 32, colors::kLightGrey, colors::kBlue);
  console.view_print(4, 23);
  console.print_line();
  console.print("Select a file to index? ");
  console.locate(std::nullopt, 25);
  int selection = NumericValue(input_field(session, 2));
  if (selection < 1 || selection > operations.database_count()) {
    return;
  }
  session.current_database = selection;
  operations.build_index_files(session);
}

}  // namespace

void check_command_line(Session& session, const std::vector<std::string>& arguments) {
  // One word names the file; more than one is as wrong as none, since a name that the shell
  // split in two would otherwise create a file nobody asked for.
  session.config_path = arguments.size() == 1 ? arguments.front() : std::string();
  if (!session.config_path.empty() && LengthOpeningForAppend(session.config_path) >= 2) {
    return;
  }
  ShowUsage(session);
  throw ProgramEnd(2, true);
}

void main_menu(Session& session, const MenuOperations& operations) {
  for (;;) {
    ShowMenu(session);
    switch (ReadMenuChoice(session)) {
      case 1:
        ReindexSelection(session, operations);
        break;
      case 2:
        if (operations.database_count() < 10) {
          operations.add_database(session);
        }
        break;
      case 3:
        operations.delete_database(session);
        break;
      case 4:
        if (operations.edit_database) {
          operations.edit_database(session);
        }
        break;
      case kQuitChoice:
        throw QuitKeyPressed();
    }
  }
}

void quit_handler(Session& session) {
  Console& console = session.console;
  console.set_quit_trap(false);
  console.view_print(1, 25);
  console.cls();
}

}  // namespace tovmu
