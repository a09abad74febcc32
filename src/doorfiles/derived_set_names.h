// The names of a database's derived set, worked out once from the database's name as the
// catalogue holds it: its data file, the base name the three derived files share and the three
// files themselves. A build, a check and a repair take this one value and pass it down, so the
// rule below is applied in one place. The files' layout is derived_files.h's; the set's marker
// and lock beside the files are named from the base by the set's file services
// (files/replacement_set.h, files/set_lock.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue.h"

namespace tovmu {

struct DerivedFileNames {
  std::string records;          // base name + ".dat"
  std::string primary_index;    // base name + ".idx"
  std::string secondary_index;  // base name + ".inx"
};

struct DerivedSetNames {
  std::string database_name;  // as the catalogue holds it; reports name the database by it
  std::string data_file;      // database name + ".TXT"
  std::string base;           // the data file's name up to its first ".", path included
  DerivedFileNames targets;   // the three files the door reads
};

// The base name is the data file's name up to its first "." (so PROD.V2 gives PROD, and a name
// that begins with "." gives an empty base name); the endings are lower case.
DerivedSetNames DerivedSetNamesOf(std::string_view database_name);

// The names of every database of the catalogue, in its order (entry i's at i - 1), for a walk
// over all of them that works each database's names out once.
std::vector<DerivedSetNames> DerivedSetNamesOf(const Catalogue& catalogue);

// Parts of the same, for callers that need only one of them.
std::string DataFileName(std::string_view database_name);
std::string DerivedBaseName(std::string_view database_name);
DerivedFileNames DerivedFileNamesOf(std::string_view database_name);

// Whether two databases' derived files are the same three files: their base names are equal
// ignoring the case of A-Z (as names are found on disk), with "\" and "/" alike.
bool SameDerivedFiles(std::string_view database_name, std::string_view other_name);

}  // namespace tovmu
