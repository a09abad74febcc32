/*
 * Asks for one database from the list and hands its number to the index builder, which shows the
 * build's outcome itself.
 */
#include "operations/reindex_database.h"

#include "operations/database_list.h"
#include "operations/index_builder.h"
#include "shell/frame.h"

namespace tovmu {
namespace {

constexpr DatabaseQuestion kSelection = {
    .title = "Reindex a Database",
    .title_foreground = colours::kLightGrey,
    .title_background = colours::kBlue,
    .question = "Select a file to index? ",
    .field_column = 25,
    .place = QuestionPlace::kTopOfRegion,
};

}  // namespace

void reindex_database(Session& session, Catalogue& catalogue) {
  int selection = select_database(session, catalogue, kSelection);
  // 0 stands for no selection; returning here leaves the catalogue and the files untouched.
  if (selection == 0) {
    return;
  }
  build_index_files(session, catalogue, selection);
}

}  // namespace tovmu
