// Menu choice 4: the operator picks a database, edits its data file in the full-screen editor,
// and the file is saved (sorted on its leftmost field if wished) and indexed again. Loading and
// saving the lines are doorfiles/data_file_lines.h; the editor is editor/edit_text.h.
#pragma once

#include "catalogue/catalogue.h"
#include "doorfiles/data_file_lines.h"
#include "editor/edit_text.h"
#include "shell/session.h"
#include "support/direct_video.h"
#include "support/line_array.h"

namespace tovmu {

// What the edit operation keeps from one edit to the next for the whole run: the editor's
// parameter record, so the typing mode carries over, and the line array, with the lines of a
// long file that lie past the editor's reach.
struct EditState {
  EditorParams params;
  LineArray lines;
  LinesPastTheEditor past_editor;
};

// The whole operation on the chosen database. An answer that is not an entry number, a data
// file that exists but cannot be read, one that another copy of the program is editing (the
// edit lock, files/edit_lock.h, is held for the whole operation), and "N" to the save question
// go back to the menu with every file as it was; otherwise it ends in the index builder. A save
// that fails shows why and opens the editor again on the same lines; one that finds the data
// file written since it was loaded says so first and asks whether to open the editor again or
// to save over it.
void edit_database(Session& session, Catalogue& catalogue, DirectVideo& video, EditState& state);

}  // namespace tovmu
