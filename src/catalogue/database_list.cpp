/*
 * Shows the catalogue's databases as numbered lines on a freshly cleared part of the console.
 */
#include "catalogue/database_list.h"

#include <string>

#include "shell/frame.h"

namespace tovmu {

void list_databases(Session& session, const Catalogue& catalogue) {
  Console& console = session.console;
  console.view_print(4, 23);
  console.colour(colours::kLightCyan, colours::kBlue);
  console.cls();
  console.locate(7, 1);
  // Ten entries take rows 7 to 16; with none, the cursor stays at row 7.
  for (int i = 1; i <= catalogue.database_count; ++i) {
    std::string line = "{";
    line += std::to_string(i);
    line += ") ";
    line += catalogue.entry(i).database_name;
    console.print_line(line);
  }
}

}  // namespace tovmu
