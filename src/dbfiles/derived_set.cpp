// The derived files' set on disk: the set's base is the files' base name, and a repair is told
// to the operator with the database's name.
#include "dbfiles/derived_set.h"

#include "dbfiles/derived_files.h"
#include "shell/replacement_set.h"

namespace tovmu {

DerivedSetRepair repair_derived_set(std::string_view database_name) {
  SetRepair repair = RepairReplacementSet(DerivedBaseName(database_name));
  DerivedSetRepair result;
  result.status = repair.status;
  std::string name = database_name.empty() ? std::string("(no name)") : std::string(database_name);
  switch (repair.outcome) {
    case SetRepair::Outcome::kNothingToDo:
      break;
    case SetRepair::Outcome::kCompleted:
      result.repaired = true;
      result.report = "The index files of " + name +
                      " were left half replaced by a run that stopped; the new ones are now in "
                      "place.";
      break;
    case SetRepair::Outcome::kRestored:
      result.repaired = true;
      result.report = "The index files of " + name + " could not be replaced" +
                      (repair.cause.empty() ? std::string() : " (" + repair.cause + ")") +
                      "; the old ones were put back.";
      break;
  }
  return result;
}

FileStatus install_derived_set(std::span<ReplacementFile* const> files,
                               std::string_view database_name) {
  return InstallAsSet(files, DerivedBaseName(database_name));
}

}  // namespace tovmu
