// Another user's access to a file, from the user database and the mode bits; which files are
// judged this way is trusted_open.cpp's business.
#include "files/user_access.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tovmu {
namespace {

constexpr std::size_t kFirstEntryBuffer = 4096;
constexpr std::size_t kLargestEntryBuffer = 1024 * 1024;

// The user's entry through the re-entrant call (the check runs in several threads at once).
bool FindUser(uid_t uid, passwd& entry, std::vector<char>& buffer) {
  for (std::size_t size = kFirstEntryBuffer; size <= kLargestEntryBuffer; size *= 2) {
    buffer.resize(size);
    passwd* found = nullptr;
    int failed = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    if (failed == ERANGE) {
      continue;
    }
    return failed == 0 && found != nullptr;
  }
  return false;
}

// More groups than the kernel lets a process have (NGROUPS_MAX) cannot all count in an open.
constexpr int kMostGroups = 65536;

std::vector<gid_t> GroupsOf(const char* name, gid_t primary) {
  std::vector<gid_t> groups;
  for (int count = 32; count <= kMostGroups;) {
    groups.resize(static_cast<std::size_t>(count));
    int asked = count;
    if (::getgrouplist(name, primary, groups.data(), &count) >= 0) {
      groups.resize(static_cast<std::size_t>(count));
      return groups;
    }
    count = std::max(count, asked * 2);  // the count it asks for, or double when it gave none
  }
  return {primary};
}

bool InGroup(const UserIdentity& user, gid_t group) {
  return std::find(user.groups.begin(), user.groups.end(), group) != user.groups.end();
}

// Every directory from the root down to the last one must let the user pass. An empty chain
// is one that could not be found, and lets no one pass.
bool MaySearchAll(const UserIdentity& user, const std::vector<struct stat>& directories) {
  return !directories.empty() &&
         std::all_of(directories.begin(), directories.end(), [&](const struct stat& directory) {
           return ModeAllows(user, directory, S_IXOTH);
         });
}

}  // namespace

UserIdentity IdentityOfUser(uid_t uid) {
  UserIdentity user;
  user.uid = uid;
  passwd entry{};
  std::vector<char> buffer;
  if (!FindUser(uid, entry, buffer)) {
    user.name = "uid " + std::to_string(uid);
    return user;
  }
  user.name = entry.pw_name;
  user.groups = GroupsOf(entry.pw_name, entry.pw_gid);
  // getgrouplist puts the primary group in the list; keep it first all the same.
  auto primary = std::find(user.groups.begin(), user.groups.end(), entry.pw_gid);
  if (primary == user.groups.end()) {
    user.groups.insert(user.groups.begin(), entry.pw_gid);
  } else {
    std::rotate(user.groups.begin(), primary, primary + 1);
  }
  return user;
}

bool ModeAllows(const UserIdentity& user, const struct stat& info, mode_t want) {
  if (user.uid == 0) {
    return true;
  }
  // S_IROTH, S_IWOTH and S_IXOTH are 4, 2 and 1; the group's bits stand three places higher,
  // the owner's six.
  if (info.st_uid == user.uid) {
    return (info.st_mode & (want << 6)) != 0;
  }
  if (InGroup(user, info.st_gid)) {
    return (info.st_mode & (want << 3)) != 0;
  }
  return (info.st_mode & want) != 0;
}

bool UserCouldRead(const UserIdentity& user, const std::vector<struct stat>& directories,
                   const struct stat& file) {
  return ModeAllows(user, file, S_IROTH) && MaySearchAll(user, directories);
}

bool UserCouldReplace(const UserIdentity& user, const std::vector<struct stat>& directories,
                      const struct stat* existing) {
  if (!MaySearchAll(user, directories)) {
    return false;
  }
  const struct stat& directory = directories.back();
  if (!ModeAllows(user, directory, S_IWOTH)) {
    return false;
  }
  // In a sticky directory only the file's owner, the directory's owner and root may rename a
  // file away.
  return user.uid == 0 || existing == nullptr || (directory.st_mode & S_ISVTX) == 0 ||
         existing->st_uid == user.uid || directory.st_uid == user.uid;
}

}  // namespace tovmu
