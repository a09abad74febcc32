// The data file of a database that the add wizard starts from nothing: whether the name finds
// one, and the empty file made for it. It is written as every data file is (a replacement
// file, synced, then renamed into place), but renamed without replacing, so never over a file
// that stands there by then; filling it is the edit operation's business
// (operations/edit_database.h).
#pragma once

#include <string_view>

#include "files/file_error.h"

namespace tovmu {

enum class DataFileState {
  kPresent,      // a file is there (readable or not: the build says what is wrong with it)
  kMissing,      // none, and its directory is there, so it can be made
  kNoDirectory,  // none, and neither is the directory it would go into
};

// What the data file `name` (as the catalogue's name + ".TXT" gives it) finds: missing exactly
// when the index builder would find it missing, the case-insensitive search included.
DataFileState DataFileStateOf(std::string_view name);

// Makes the data file `name` as an empty file, unless a file is there by now (another program
// may have put it there since it was asked for): that one is left as it is and used.
FileStatus CreateEmptyDataFile(std::string_view name);

}  // namespace tovmu
