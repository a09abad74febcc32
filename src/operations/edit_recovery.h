// The edit operation's use of the recovery copy (doorfiles/recovery_copy.h): the copy's origin for
// one edit and the hook that writes it while the editor runs, the question at the next edit when a
// copy is found and the count of lines the copy and the file differ in. When each is called is
// edit_database.cpp's; the databases with an unsaved edit, which the start-up and the batch
// modes name, are doorfiles/unsaved_edits.h's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"
#include "doorfiles/data_file_lines.h"
#include "doorfiles/recovery_copy.h"
#include "editor/edit_keeping.h"
#include "shell/session.h"
#include "support/line_array.h"

namespace tovmu {

// One edit's copy: whose it is, and whether a copy of this edit's stands beside the file (one
// it wrote, or the one it took up with R). Only such a copy is this edit's to remove: one that
// the edit neither wrote nor took (another file's, left at the name) stays.
struct EditCopy {
  RecoveryOrigin origin;
  bool exists = false;
};

// The copy of an edit of the data file as it was loaded (`loaded`, LoadResult's identity), in
// its directory, of the configuration and the database.
EditCopy CopyOfEdit(const Session& session, std::string_view database_name, const std::string& path,
                    const std::optional<FileIdentity>& loaded);

// Writes the copy of the lines as they stand whenever the editor calls it; a failure comes back
// as the editor's status line message. The references must outlive the editor's call.
EditKeeper KeeperOf(EditCopy& copy, const std::string& path, const LineArray& lines,
                    const LinesPastTheEditor& past);

// Removes the edit's copy, if it has one (the text is saved or thrown away); whether it did.
bool RemoveEditCopy(EditCopy& copy, const std::string& path);

enum class RecoveryAnswer {
  kOpenFile,    // no copy to offer, or D: the editor opens on the file (the copy is deleted)
  kOpenCopy,    // R: the lines are the copy's
  kBackToMenu,  // Esc: nothing opens, the copy stays
};

// Before the editor opens on the loaded file: a copy of the running user's for this file is
// offered (its time, how many lines differ, whether the file changed on disk since the copy's
// load) and R, D or Esc taken. On R the lines and the lines past the editor become the copy's.
// A copy that cannot be read, or that is another file's, is named in a note and left alone;
// the editor then opens on the file.
RecoveryAnswer offer_recovery(Session& session, const std::string& path, EditCopy& copy,
                              LineArray& lines, LinesPastTheEditor& past);

// How many lines the two texts differ in: the larger of the counts of lines of one that the
// other lacks, each line matched at most once, trailing empty lines of the array left out.
// Lines moved (a sort) differ in nothing.
int LinesThatDiffer(const LineArray& a, const LinesPastTheEditor& a_past, const LineArray& b,
                    const LinesPastTheEditor& b_past);

}  // namespace tovmu
