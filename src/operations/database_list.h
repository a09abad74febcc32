// The numbered list of databases, and the one selection from it that the menu operations ask
// for before they work on a database (reindex, delete, edit): each operation gives its own
// title and question, and gets back the entry number. Deleting a database is
// delete_database.h.
#pragma once

#include <string_view>

#include "catalogue/catalogue.h"
#include "shell/session.h"

namespace tovmu {

// Clears the work region and lists the databases from row 7 as "{n) NAME"; leaves the cursor at
// column 1 of the row below the last one, in light cyan on blue.
void list_databases(Session& session, const Catalogue& catalogue);

// Where a selection's question stands, and so the order in which its screen is drawn.
enum class QuestionPlace {
  // On row 5, the top of the work region: the list is drawn first and the status title after
  // it, so the question keeps the title's colours (the reindex selection).
  kTopOfRegion,
  // One blank row below the list: the status title first, then the list, so the question is in
  // the list's light cyan on blue (deleting, editing).
  kBelowList,
};

// One operation's way of asking for a database.
struct DatabaseQuestion {
  std::string_view title;  // on the status row from column 32, in the colours below
  int title_foreground;
  int title_background;
  std::string_view question;  // printed without ending the line
  int field_column;           // where the answer field, two characters wide, begins
  QuestionPlace place;
};

// Shows the title, lists the databases and asks the question. Returns the entry number the
// answer names, or 0 when its numeric value is no entry number (an empty answer included).
int select_database(Session& session, const Catalogue& catalogue, const DatabaseQuestion& question);

}  // namespace tovmu
