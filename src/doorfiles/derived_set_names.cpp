// The naming rule of the derived set. The names are fixed: the door program opens the files
// by them. The data file is database_name + ".TXT"; the base name is that up to its first ".";
// the files are base + ".dat", base + ".idx" and base + ".inx", endings in lower case.
#include "doorfiles/derived_set_names.h"

#include "files/ascii_case.h"
#include "files/file_path.h"

namespace tovmu {
namespace {

DerivedFileNames TargetsOf(const std::string& base) {
  return {base + ".dat", base + ".idx", base + ".inx"};
}

}  // namespace

DerivedSetNames DerivedSetNamesOf(std::string_view database_name) {
  DerivedSetNames names;
  names.database_name = database_name;
  names.data_file = DataFileName(database_name);
  names.base = names.data_file.substr(0, names.data_file.find('.'));
  names.targets = TargetsOf(names.base);
  return names;
}

std::vector<DerivedSetNames> DerivedSetNamesOf(const Catalogue& catalogue) {
  std::vector<DerivedSetNames> sets;
  sets.reserve(static_cast<std::size_t>(catalogue.database_count));
  for (int i = 1; i <= catalogue.database_count; ++i) {
    sets.push_back(DerivedSetNamesOf(catalogue.entry(i).database_name));
  }
  return sets;
}

std::string DataFileName(std::string_view database_name) {
  std::string name(database_name);
  name += kDataFileEnding;
  return name;
}

std::string DerivedBaseName(std::string_view database_name) {
  std::string data_file = DataFileName(database_name);
  return data_file.substr(0, data_file.find('.'));
}

DerivedFileNames DerivedFileNamesOf(std::string_view database_name) {
  return TargetsOf(DerivedBaseName(database_name));
}

bool SameDerivedFiles(std::string_view database_name, std::string_view other_name) {
  return SameIgnoringAsciiCase(NativeName(DerivedBaseName(database_name)),
                               NativeName(DerivedBaseName(other_name)));
}

}  // namespace tovmu
