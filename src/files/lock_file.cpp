// The lock file's open on the system: looked at first, so that nothing but a regular file is
// opened at all, and checked again on what was opened, since the name may change in between.
#include "files/lock_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tovmu {
namespace {

constexpr mode_t kLockFileMode = 0644;

FileStatus Unusable(const std::string& path, const char* why) {
  return FileStatus::Failure(error_number::kPathFileAccess,
                             "cannot use the lock file " + path + ": " + why);
}

constexpr const char* kALink = "it is a symbolic link, which is not followed";
constexpr const char* kNotRegular = "it is not a regular file";

}  // namespace

OwnedDescriptor OpenLockFile(const std::string& path, FileStatus& failure) {
  struct stat info {};
  bool exists = ::lstat(path.c_str(), &info) == 0;
  if (exists && S_ISLNK(info.st_mode)) {
    failure = Unusable(path, kALink);
    return OwnedDescriptor();
  }
  if (exists && !S_ISREG(info.st_mode)) {
    failure = Unusable(path, kNotRegular);
    return OwnedDescriptor();
  }
  OwnedDescriptor fd(::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                            kLockFileMode));
  if (!fd.is_open()) {
    failure = errno == ELOOP ? Unusable(path, kALink) : WriterFailure("open the lock file", path);
    return fd;
  }
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    failure = Unusable(path, kNotRegular);
    return OwnedDescriptor();
  }
  return fd;
}

}  // namespace tovmu
