/*
 * Takes one entry out of the catalogue in memory, then writes the shortened catalogue to the
 * configuration file. The selection and the confirmation come first, and either can end the
 * operation before anything changes. The number chosen is a position, so it names that database
 * only until the entries shift.
 */
#include "operations/delete_database.h"

#include <string>

#include "catalogue/configuration_file.h"
#include "operations/database_list.h"
#include "shell/frame.h"
#include "shell/input_field.h"

namespace tovmu {
namespace {

constexpr DatabaseQuestion kSelection = {
    .title = "Delete a database",
    .title_foreground = colours::kLightGrey,
    .title_background = colours::kBlue,
    .question = "Select a file # to delete ( ENTER ) = None? ",
    .field_column = 45,
    .place = QuestionPlace::kBelowList,
};

// The later entries move up one; the vacated last one keeps its stale values, which nothing
// reads once the count is lower.
void RemoveEntry(Catalogue& catalogue, int number) {
  // Upward order matters, because each entry must be copied before it is overwritten: deleting 2
  // of 4 copies 3 to 2, then 4 to 3. Deleting the last one copies nothing.
  for (int i = number; i < catalogue.database_count; ++i) {
    catalogue.entry(i) = catalogue.entry(i + 1);
  }
  --catalogue.database_count;
}

}  // namespace

void delete_database(Session& session, Catalogue& catalogue) {
  int selection = select_database(session, catalogue, kSelection);
  if (selection == 0) {
    return;
  }

  Console& console = session.console;
  console.print_line();
  console.print("Delete '" + catalogue.entry(selection).database_name + "'? ");
  // An answer that does not count as a no goes on to the deletion.
  if (AnswerIsNo(input_field(session, 1))) {
    return;
  }
  RemoveEntry(catalogue, selection);
  session.errors.check(write_configuration(session.config_path, catalogue),
                       error_location::kWriteConfiguration);
}

}  // namespace tovmu
