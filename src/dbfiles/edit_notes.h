// The edit operation's notes in words: about a data file the editor cannot hold whole, about
// what the saved form changes, and about a save that failed. Where and when they are shown is
// edit_database.cpp's; the counts come from data_file_lines.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dbfiles/data_file_lines.h"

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

}  // namespace tovmu
