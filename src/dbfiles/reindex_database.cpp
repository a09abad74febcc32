/*
 * Lists the databases, asks for a number and passes the chosen entry to the index builder.
 */
#include "dbfiles/reindex_database.h"

#include "catalogue/database_list.h"
#include "dbfiles/index_builder.h"
#include "shell/frame.h"
#include "shell/input_field.h"
#include "shell/number_format.h"

namespace tovmu {

void reindex_database(Session& session, Catalogue& catalogue) {
  Console& console = session.console;
  list_databases(session, catalogue);
  show_status_title(session, "Reindex a Database", 32, colours::kLightGrey, colours::kBlue);
  console.view_print(4, 23);
  console.print_line();
  console.print("Select a file to index? ");
  console.locate(std::nullopt, 25);
  int selection = NumericValue(input_field(session, 2));
  // Entries count from 1: with three databases, 1 to 3 go on, while 0 or 4 returns with nothing
  // built.
  if (selection < 1 || selection > catalogue.database_count) {
    return;
  }
  build_index_files(session, catalogue, selection);
}

}  // namespace tovmu
