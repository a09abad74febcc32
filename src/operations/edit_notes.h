// The edit operation's notes in words: about a data file the editor cannot hold whole, about
// what the saved form changes, about a save that failed, about a data file that another copy of
// the program is editing and about one that another program wrote during the edit. Where and when
// they are shown is edit_database.cpp's; the counts come from doorfiles/data_file_lines.h.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doorfiles/data_file_lines.h"
#include "files/file_identity.h"

namespace tovmu {

// Whether a file of this many lines leaves the editor fewer than kSpareLines spare lines.
bool NeedsLongFileNote(int line_count);

// Before the editor opens on such a file: its line count, the editor's limit, the room left,
// and what becomes of the lines past the limit.
std::vector<std::string> LongFileNote(std::string_view path, int line_count);

// One paragraph per change the saved form makes; empty when it makes none.
std::vector<std::string> SavedFormNote(const SavedFormChanges& changes);

// A save that failed: the old file is whole, the cause, and the way back into the editor.
std::vector<std::string> FailedSaveNote(std::string_view cause);

// Another copy of the program edits the file: which process (0 when the system does not say),
// and that nothing was changed.
std::vector<std::string> EditLockedNote(std::string_view path, pid_t holder);

// Before the save writes anything: what another program did to the file since it was loaded
// (`loaded`: nothing when there was no file; `now`: nothing when there is none), and what the
// answer to the question after it does.
std::vector<std::string> ChangedFileNote(std::string_view path,
                                         const std::optional<FileIdentity>& loaded,
                                         const std::optional<FileIdentity>& now);

}  // namespace tovmu
