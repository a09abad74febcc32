// The program's error numbers for failed file services, and the status that carries one.
// Numbers follow the PC BASIC runtime the data files come from: 53 is a missing file.
#pragma once

#include <string>

namespace tovmu {

namespace error_number {
constexpr int kBadFileName = 52;
constexpr int kFileNotFound = 53;
constexpr int kDeviceIo = 57;
constexpr int kDiskFull = 61;
constexpr int kInputPastEnd = 62;
constexpr int kTooManyFiles = 67;
constexpr int kPermissionDenied = 70;
constexpr int kPathFileAccess = 75;
constexpr int kPathNotFound = 76;
// Not a runtime number of the old console: a value in a file that the program cannot use.
constexpr int kBadFileContent = 100;
// Nor this: a line longer than a text file may hold (text_input_file.h).
constexpr int kLineTooLong = 101;
}  // namespace error_number

// The result of a file service: ok, or an error number with a readable cause that names the
// file (and the line, where there is one).
struct FileStatus {
  int error = 0;
  std::string cause;

  bool ok() const { return error == 0; }
  static FileStatus Ok() { return {}; }
  static FileStatus Failure(int number, std::string why) { return {number, std::move(why)}; }
};

// The error number for an errno value of a failed system call.
int ErrorNumberFromErrno(int errno_value);

// A status for the failed system call `operation` on `path`, from errno as it stands now.
FileStatus FailureFromErrno(const char* operation, const std::string& path);

// The same for a step of a writer: a step that creates, writes or renames a file does not look
// for one that may be missing, so a "not found" there means a directory that is not there or
// vanished. It is reported as 76, not 53: the armed error handler passes 53 over as no failure,
// and the write would seem to have succeeded.
FileStatus WriterFailure(const char* operation, const std::string& path);

}  // namespace tovmu
