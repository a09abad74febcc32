/*
 * Draws the numbered database list and turns the operator's answer into an entry number. The
 * selection reuses the list drawing, and the question's place decides whether title or list comes
 * last, which sets the colours the question is printed in. The catalogue is read here but not
 * changed.
 */
#include "operations/database_list.h"

#include <string>

#include "files/number_format.h"
#include "shell/frame.h"
#include "shell/input_field.h"

namespace tovmu {
namespace {

constexpr int kTitleColumn = 32;
constexpr int kAnswerWidth = 2;  // up to kMaxDatabases

void ShowTitle(Session& session, const DatabaseQuestion& question) {
  show_status_title(session, question.title, kTitleColumn, question.title_foreground,
                    question.title_background);
}

}  // namespace

void list_databases(Session& session, const Catalogue& catalogue) {
  Console& console = session.console;
  clear_work_region(session);
  console.locate(7, 1);
  for (int i = 1; i <= catalogue.database_count; ++i) {
    std::string line = "{";
    line += std::to_string(i);
    line += ") ";
    line += catalogue.entry(i).database_name;
    console.print_line(line);
  }
}

int select_database(Session& session, const Catalogue& catalogue,
                    const DatabaseQuestion& question) {
  Console& console = session.console;
  switch (question.place) {
    case QuestionPlace::kTopOfRegion:
      list_databases(session, catalogue);
      ShowTitle(session, question);
      enter_work_region(session);  // back in the work region, on its first row
      break;
    case QuestionPlace::kBelowList:
      ShowTitle(session, question);
      list_databases(session, catalogue);
      break;
  }
  // Leaves the row the cursor stands on empty: with three databases below row 7 the list ends on
  // row 9, and the question lands on row 11.
  console.print_line();
  console.print(question.question);
  console.locate(std::nullopt, question.field_column);
  int choice = NumericValue(input_field(session, kAnswerWidth));
  // With three entries, 3 is returned as it is, while 4 gives 0; an empty catalogue gives 0 for
  // every answer.
  return choice >= 1 && choice <= catalogue.database_count ? choice : 0;
}

}  // namespace tovmu
