/*
 * Asks for an entry number and a confirmation, then takes that entry out of the catalogue and
 * writes the configuration; both ways to back out come before the first change.
 */
#include "catalogue/delete_database.h"

#include <string>

#include "catalogue/configuration_file.h"
#include "catalogue/database_list.h"
#include "shell/frame.h"
#include "shell/input_field.h"
#include "shell/number_format.h"

namespace tovmu {
namespace {

// The later entries move up one; the vacated last one keeps its stale values, which nothing
// reads once the count is lower.
void RemoveEntry(Catalogue& catalogue, int number) {
  // Stops one short of the count so that i + 1 stays a listed entry: deleting 3 of 5 copies 4 to 3
  // and 5 to 4, deleting 5 copies nothing.
  for (int i = number; i < catalogue.database_count; ++i) {
    catalogue.entry(i) = catalogue.entry(i + 1);
  }
  --catalogue.database_count;
}

}  // namespace

void delete_database(Session& session, Catalogue& catalogue) {
  Console& console = session.console;
  show_status_title(session, "Delete a database", 32, colours::kLightGrey, colours::kBlue);
  list_databases(session, catalogue);
  console.print_line();
  console.print("Select a file # to delete ( ENTER ) = None? ");
  console.locate(std::nullopt, 45);
  int selection = NumericValue(input_field(session, 2));
  // RemoveEntry relies on this 1-based range; an empty catalogue refuses every number.
  if (selection < 1 || selection > catalogue.database_count) {
    return;
  }

  console.print_line();
  console.print("Delete '" + catalogue.entry(selection).database_name + "'? ");
  if (AnswerIsNo(input_field(session, 1))) {
    return;
  }
  RemoveEntry(catalogue, selection);
  // Runs after the removal, so the shortened list is what gets written.
  session.errors.check(write_configuration(session.config_path, catalogue),
                       error_location::kWriteConfiguration);
}

}  // namespace tovmu
