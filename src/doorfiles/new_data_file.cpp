#include "doorfiles/new_data_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "files/directory_sync.h"
#include "files/file_path.h"
#include "files/rename_step.h"
#include "files/replacement_file.h"
#include "files/text_input_file.h"

namespace tovmu {

DataFileState DataFileStateOf(std::string_view name) {
  // Opened as the build opens it, so that "missing" means the same thing to both.
  TextInputFile file;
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
    status = file.finish();
  }
  if (!status.ok()) {
    return status;
  }
  // Put in place without replacing anything: a file that appeared after the look above is the
  // operator's data, and stays; the empty one goes with `file`.
  if (RenameWithoutReplacingThroughStep(file.temporary(), file.target()) != 0) {
    return errno == EEXIST ? FileStatus::Ok() : WriterFailure("create", file.target());
  }
  file.forget_temporary();
  SyncDirectoryOf(file.target());
  return FileStatus::Ok();
}

}  // namespace tovmu
