// Reading a file's identity from the system; what it is for is in file_identity.h.
#include "files/file_identity.h"

#include <sys/stat.h>

namespace tovmu {

FileIdentity IdentityOfStat(const struct stat& info) {
  FileIdentity identity;
  identity.device = info.st_dev;
  identity.inode = info.st_ino;
  identity.size = info.st_size;
  identity.modified = info.st_mtim;
  identity.owner = info.st_uid;
  return identity;
}

std::optional<FileIdentity> IdentityOfOpenFile(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    return std::nullopt;
  }
  return IdentityOfStat(info);
}

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return IdentityOfStat(info);
}

}  // namespace tovmu
