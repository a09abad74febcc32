// Whether another user could read or replace a file, judged as the kernel judges that user's
// own open or rename: owner, group (the user's own and supplementary groups) and mode of the
// file and its directory, and search permission on every directory above it, each as it was
// when the path was walked. The program runs
// as root for operators who cannot do everything root can; a file reached through their link is
// read (trusted_open.h) or replaced (replacement_file.h) only when they could have done so
// themselves. Access control lists are not consulted: the mode bits alone decide.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace tovmu {

struct UserIdentity {
  uid_t uid = 0;
  std::vector<gid_t> groups;  // the primary group first, then the supplementary ones
  std::string name;           // the login name, or "uid N" when the user has no entry
};

// The user's groups from the user database. A user without an entry there belongs to no group,
// so only the file's owner and "other" bits can let them in.
UserIdentity IdentityOfUser(uid_t uid);

// Whether the mode bits let the user read (`want` = S_IROTH), write (S_IWOTH) or search
// (S_IXOTH, for a directory), using the owner's, the group's or the others' bits as the kernel
// does: the first class the user belongs to decides, even when a later one would allow more. Root
// may do either.
bool ModeAllows(const UserIdentity& user, const struct stat& info, mode_t want);

// Whether the user could open the file for reading: `directories` are the directories from the
// root down to the one that holds it, as they were passed through to reach it (path_walk.h),
// `file` what fstat says of the open file.
bool UserCouldRead(const UserIdentity& user, const std::vector<struct stat>& directories,
                   const struct stat& file);

// Whether the user could put a new file in the last of `directories` (the root down to it) in
// place of `existing` (or as a new name when it is null) by a rename, as a replacement does:
// write and search permission on the directory, search on every one above it, and in a sticky
// directory ownership of the file replaced or of the directory.
bool UserCouldReplace(const UserIdentity& user, const std::vector<struct stat>& directories,
                      const struct stat* existing);

}  // namespace tovmu
