// Opening the operator's files for reading under the link rules; what the rules are is in
// trusted_open.h, how a name becomes a path in file_path.cpp.
#include "files/trusted_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "files/file_path.h"
#include "files/user_access.h"

namespace tovmu {
namespace {

FileStatus NotARegularFile(const std::string& path) {
  return FileStatus::Failure(error_number::kPathFileAccess,
                             "cannot open " + path + ": not a regular file");
}

// The absolute path without links of the file that was opened; empty when it cannot be told
// (the name was taken away or replaced in the meantime).
std::string CanonicalPathOf(const std::string& file, const struct stat& opened) {
  char buffer[PATH_MAX];
  if (::realpath(file.c_str(), buffer) == nullptr) {
    return {};
  }
  struct stat info {};
  if (::stat(buffer, &info) != 0 || info.st_dev != opened.st_dev || info.st_ino != opened.st_ino) {
    return {};
  }
  return buffer;
}

// Each owner of a link that was followed must have been able to read the file themselves.
FileStatus CheckLinkOwnersMayRead(const std::string& path, const std::string& file,
                                  const std::vector<FollowedLink>& links,
                                  const struct stat& opened) {
  if (links.empty()) {
    return FileStatus::Ok();
  }
  std::string canonical = CanonicalPathOf(file, opened);
  for (const FollowedLink& link : links) {
    UserIdentity owner = IdentityOfUser(link.owner);
    if (canonical.empty() || !UserCouldRead(owner, canonical, opened)) {
      return FileStatus::Failure(error_number::kPermissionDenied,
                                 "cannot use " + path + ": " + link.link + " is a link of " +
                                     owner.name + " to " + file + ", which " + owner.name +
                                     " may not read, so it is not followed");
    }
  }
  return FileStatus::Ok();
}

}  // namespace

FileStatus OpenTrustedForReading(std::string_view name, int& fd, std::string& path,
                                 struct stat& info) {
  fd = -1;
  path = ResolveExistingPath(name);
  std::string file;
  std::vector<FollowedLink> links;
  FileStatus trusted = FollowTrustedLinks(path, file, &links);
  if (!trusted.ok()) {
    return trusted;
  }
  if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    return NotARegularFile(path);
  }
  // O_NONBLOCK: a pipe that nobody writes to would hold the open for ever. O_NOFOLLOW: the
  // links have been followed already; one that appeared since is not trusted unseen.
  int opened = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (opened < 0) {
    return FailureFromErrno("open", path);
  }
  FileStatus status;
  if (::fstat(opened, &info) != 0) {
    status = FailureFromErrno("open", path);
  } else if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    status = FailureFromErrno("open", path);
  } else if (!S_ISREG(info.st_mode)) {
    status = NotARegularFile(path);  // checked again on what was opened: the name may have moved
  } else {
    status = CheckLinkOwnersMayRead(path, file, links, info);
  }
  if (!status.ok()) {
    ::close(opened);
    return status;
  }
  ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
  fd = opened;
  return FileStatus::Ok();
}

}  // namespace tovmu
