/*
 * Tells whether a data file is present, missing or without a directory to hold it, and creates an
 * empty one by installing a replacement file with nothing written to it.
 */
#include "dbfiles/new_data_file.h"

#include <sys/stat.h>

#include <string>

#include "files/file_path.h"
#include "files/replacement_file.h"
#include "files/text_input_file.h"

namespace tovmu {

DataFileState DataFileStateOf(std::string_view name) {
  // Opened as the build opens it, so that "missing" means the same thing to both.
  TextInputFile file;
  // Any other failure to open counts as present too, so CreateEmptyDataFile returns Ok and leaves
  // that file alone.
  if (file.open(name).error != error_number::kFileNotFound) {
    return DataFileState::kPresent;
  }
  struct stat directory {};
  std::string path = ResolvePathToCreate(NativeName(name));
  if (::stat(DirectoryOf(path).c_str(), &directory) != 0 || !S_ISDIR(directory.st_mode)) {
    return DataFileState::kNoDirectory;
  }
  return DataFileState::kMissing;
}

FileStatus CreateEmptyDataFile(std::string_view name) {
  if (DataFileStateOf(name) == DataFileState::kPresent) {
    return FileStatus::Ok();
  }
  ReplacementFile file;
  FileStatus status = file.create(name);
  if (status.ok()) {
    status = file.install();
  }
  return status;
}

}  // namespace tovmu
