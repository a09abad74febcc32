// The mapping from system errors to the program's error numbers; the numbers themselves and
// the status type are in file_error.h.
#include "files/file_error.h"

#include <cerrno>
#include <cstring>

namespace tovmu {

int ErrorNumberFromErrno(int errno_value) {
  switch (errno_value) {
    case ENOENT:
      return error_number::kFileNotFound;
    case ENOSPC:
    case EDQUOT:
      return error_number::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return error_number::kPermissionDenied;
    case ENOTDIR:
      return error_number::kPathNotFound;
    case EIO:
      return error_number::kDeviceIo;
    case EMFILE:
    case ENFILE:
      return error_number::kTooManyFiles;
    case ENAMETOOLONG:
    case EINVAL:
      return error_number::kBadFileName;
    default:
      return error_number::kPathFileAccess;
  }
}

FileStatus FailureFromErrno(const char* operation, const std::string& path) {
  int saved = errno;  // the string building below may change errno
  return FileStatus::Failure(ErrorNumberFromErrno(saved), std::string("cannot ") + operation + " " +
                                                              path + ": " + std::strerror(saved));
}

FileStatus WriterFailure(const char* operation, const std::string& path) {
  FileStatus failure = FailureFromErrno(operation, path);
  if (failure.error == error_number::kFileNotFound) {
    failure.error = error_number::kPathNotFound;
  }
  return failure;
}

}  // namespace tovmu
