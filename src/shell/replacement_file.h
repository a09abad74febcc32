// A file that replaces its target whole or not at all. The bytes go to a temporary file in the
// target's directory; finish() flushes them to disk, install() renames the temporary file over
// the target. Destroyed before install() (a quit, an error), it removes the temporary file and
// the old target stays as it was. Files that other programs read are written only this way.
#pragma once

#include <string>
#include <string_view>

#include "shell/file_error.h"

namespace tovmu {

class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();
  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&& other) noexcept;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Starts the replacement of the file the name means: an existing file under its resolved
  // path (ResolveExistingPath), otherwise a new file under the name as given.
  FileStatus create(std::string_view name);
  bool is_open() const { return fd_ >= 0; }
  const std::string& target() const { return target_; }

  // Buffered; a failure is reported here or at the latest by finish().
  FileStatus write(std::string_view bytes);
  // Text output as on the console: the text, then CR LF.
  FileStatus write_line(std::string_view text);
  // Flushes everything to disk (fsync) and closes the temporary file.
  FileStatus finish();
  // Finishes the file if that has not been done, renames the temporary file over the target
  // and syncs the directory.
  FileStatus install();

 private:
  FileStatus flush();
  FileStatus write_through(std::string_view bytes);
  void discard();
  FileStatus fail(FileStatus failure);  // keeps the failure, drops the temporary file

  int fd_ = -1;
  FileStatus failure_;  // once a step has failed, every later step reports it
  bool finished_ = false;
  std::string target_;
  std::string temporary_;
  std::string buffer_;
};

// Deletes a file; 53 when it does not exist.
FileStatus DeleteFile(std::string_view name);

}  // namespace tovmu
