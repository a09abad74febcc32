// Opening the operator's files for reading, and judging where files are written, under the link
// and owner rules; what the rules are is in trusted_open.h, how a name is walked in
// path_walk.cpp. The final open is made in the directory the walk ended in, with O_NOFOLLOW,
// so what is read is what was judged.
#include "files/trusted_open.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/configuration_owner.h"
#include "files/file_path.h"
#include "files/user_access.h"

namespace tovmu {
namespace {

FileStatus NotARegularFile(const std::string& path) {
  return FileStatus::Failure(error_number::kPathFileAccess,
                             "cannot open " + path + ": not a regular file");
}

// The directories passed through, or none when they are not known (which lets no one pass).
std::vector<struct stat> ChainOf(const PathWalk& walk) {
  return walk.chain_known() ? walk.directory_chain() : std::vector<struct stat>();
}

// How a refusal of CheckOwnersMay reads: "cannot <doing> ...: ... which <owner> may not
// <link_verb>, so it is not followed" for a link, "... may not <file_verb> this file, so it is
// not <file_done>" for the configuration's owner.
struct OwnerRefusal {
  const char* doing;
  const char* link_verb;
  const char* file_verb;
  const char* file_done;
};

// Each owner of a link that was followed, and the configuration's owner, must have been able to
// do it (`could`) themselves.
FileStatus CheckOwnersMay(
    const PathWalk& walk,
    const std::function<bool(const UserIdentity&, const std::vector<struct stat>&)>& could,
    const OwnerRefusal& words) {
  std::optional<uid_t> bound = ConfigurationOwner();
  if (walk.foreign_links().empty() && !bound.has_value()) {
    return FileStatus::Ok();
  }
  std::vector<struct stat> chain = ChainOf(walk);
  for (const FollowedLink& link : walk.foreign_links()) {
    UserIdentity owner = IdentityOfUser(link.owner);
    if (!could(owner, chain)) {
      return FileStatus::Failure(error_number::kPermissionDenied,
                                 std::string("cannot ") + words.doing + " " + walk.met() + ": " +
                                     link.link + " is a link of " + owner.name + " to " +
                                     walk.spelled() + ", which " + owner.name + " may not " +
                                     words.link_verb + ", so it is not followed");
    }
  }
  if (bound.has_value()) {
    UserIdentity owner = IdentityOfUser(*bound);
    if (!could(owner, chain)) {
      return FileStatus::Failure(error_number::kPermissionDenied,
                                 std::string("cannot ") + words.doing + " " + walk.met() +
                                     ": the configuration is " + owner.name + "'s, and " +
                                     owner.name + " may not " + words.file_verb +
                                     " this file, so it is not " + words.file_done);
    }
  }
  return FileStatus::Ok();
}

FileStatus CheckOwnersMayRead(const PathWalk& walk, const struct stat& opened) {
  return CheckOwnersMay(
      walk,
      [&opened](const UserIdentity& owner, const std::vector<struct stat>& chain) {
        return UserCouldRead(owner, chain, opened);
      },
      OwnerRefusal{"use", "read", "read", "read"});
}

// The same for a file put in the directory the walk ended in, in place of `existing`.
FileStatus CheckOwnersMayWrite(const PathWalk& walk, const struct stat* existing) {
  return CheckOwnersMay(
      walk,
      [existing](const UserIdentity& owner, const std::vector<struct stat>& chain) {
        return UserCouldReplace(owner, chain, existing);
      },
      OwnerRefusal{"write", "replace", "write", "written"});
}

// The walk of `name` to the directory a file is put in, held in `place` (when given); `path`
// is what `spell` makes of the name as spelled.
FileStatus WalkToPlace(std::string_view name, LastLink last_link,
                       const std::function<std::string(const std::string&)>& spell, PathWalk& walk,
                       std::string& path, TrustedPlace* place) {
  FileStatus trusted = walk.walk(name, last_link);
  path = spell(walk.spelled());
  if (!trusted.ok()) {
    return trusted;
  }
  if (!walk.complete()) {
    errno = walk.failure_errno();
    return WriterFailure("create", path);
  }
  if (place != nullptr) {
    place->hold(walk.directory());
  }
  return FileStatus::Ok();
}

}  // namespace

FileStatus OpenTrustedForReading(std::string_view name, OwnedDescriptor& fd, std::string& path,
                                 struct stat& info) {
  fd.reset();
  PathWalk walk;
  FileStatus trusted = walk.walk(name, LastLink::kFollow);
  path = walk.met();
  if (!trusted.ok()) {
    return trusted;
  }
  if (!walk.complete() || !walk.exists()) {
    errno = walk.complete() ? ENOENT : walk.failure_errno();
    return FailureFromErrno("open", path);
  }
  info = walk.last_info();
  if (walk.last().empty() || S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    return FailureFromErrno("open", path);
  }
  if (!S_ISREG(info.st_mode)) {
    return NotARegularFile(path);
  }
  // O_NONBLOCK: a pipe that nobody writes to would hold the open for ever. O_NOFOLLOW: the
  // links have been followed already; one that appeared since is not trusted unseen.
  OwnedDescriptor opened(::openat(walk.directory(), walk.last().c_str(),
                                  O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  if (!opened.is_open()) {
    return FailureFromErrno("open", path);
  }
  FileStatus status;
  if (::fstat(opened.get(), &info) != 0) {
    status = FailureFromErrno("open", path);
  } else if (S_ISDIR(info.st_mode)) {
    errno = EISDIR;
    status = FailureFromErrno("open", path);
  } else if (!S_ISREG(info.st_mode)) {
    status = NotARegularFile(path);  // checked again on what was opened: the name may have moved
  } else {
    status = CheckOwnersMayRead(walk, info);
  }
  if (!status.ok()) {
    return status;
  }
  ::fcntl(opened.get(), F_SETFL, ::fcntl(opened.get(), F_GETFL) & ~O_NONBLOCK);
  fd = std::move(opened);
  return FileStatus::Ok();
}

void TrustedPlace::hold(int directory) {
  directory_.reset(::fcntl(directory, F_DUPFD_CLOEXEC, 0));
}

bool TrustedPlace::holds(const std::string& path, int fd) const {
  struct stat entry {};
  struct stat opened {};
  return directory_.is_open() &&
         ::fstatat(directory_.get(), LastPartOf(path).c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
         ::fstat(fd, &opened) == 0 && entry.st_dev == opened.st_dev &&
         entry.st_ino == opened.st_ino;
}

FileStatus FindTrustedPlaceToWrite(std::string_view name, LastLink last_link, std::string& path,
                                   TrustedPlace* place) {
  PathWalk walk;
  FileStatus found = WalkToPlace(
      name, last_link, [](const std::string& spelled) { return spelled; }, walk, path, place);
  if (!found.ok()) {
    return found;
  }
  if (walk.exists() && (walk.last().empty() || S_ISDIR(walk.last_info().st_mode))) {
    return FileStatus::Ok();
  }
  return CheckOwnersMayWrite(walk, walk.exists() ? &walk.last_info() : nullptr);
}

FileStatus FindTrustedPlaceBeside(std::string_view name,
                                  const std::function<std::string(const std::string&)>& beside,
                                  std::string& path, TrustedPlace* place) {
  PathWalk walk;
  FileStatus found = WalkToPlace(name, LastLink::kFollow, beside, walk, path, place);
  if (!found.ok()) {
    return found;
  }
  struct stat existing {};
  bool exists =
      ::fstatat(walk.directory(), LastPartOf(path).c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
  return CheckOwnersMayWrite(walk, exists ? &existing : nullptr);
}

}  // namespace tovmu
