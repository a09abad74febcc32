// Which file a path meant when it was read, cheaply compared later: device, inode, size and
// modification time to the nanosecond; and its owner, for the files made from it. A file replaced
// by a rename has another inode; a file changed in place another size or time. Taking and releasing
// the configuration lock is configuration_lock.h's business.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>

namespace tovmu {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = -1;
  std::timespec modified{};
  // Whose the file is; not part of which file it is (a change of owner is no change of text).
  uid_t owner = 0;

  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
  }
};

// The identity that a stat or fstat gave.
FileIdentity IdentityOfStat(const struct stat& info);
// The identity of an open file; nothing when fstat fails.
std::optional<FileIdentity> IdentityOfOpenFile(int fd);
// The identity of the file at the path, links followed; nothing when there is none.
std::optional<FileIdentity> IdentityOfPath(const std::string& path);

}  // namespace tovmu
