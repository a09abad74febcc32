// The walk itself: every part is looked up with fstatat in the descriptor of the directory
// before it and entered with openat(O_NOFOLLOW), so no lookup of the system's follows a link
// that was not judged here first, and a directory swapped for a link between the look and the
// entry is not entered. A relative name starts from the current directory, reached from the
// root along getcwd's path so that the directories above it are known too.
#include "files/path_walk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <utility>

namespace tovmu {
namespace {

constexpr int kMostLinksFollowed = 40;

// The parts of a path, the first last, so that the next one is taken from the back. A path
// that ends in "/" ends in an empty part: it names a directory.
void PushParts(std::string_view path, bool from_name, std::vector<PathPart>& parts) {
  std::vector<PathPart> in_order;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) {
      slash = path.size();
    }
    std::string_view part = path.substr(start, slash - start);
    bool at_end = slash == path.size();
    if (!part.empty() || (at_end && start > 0 && start == path.size())) {
      in_order.push_back({std::string(part), from_name});
    }
    start = slash + 1;
  }
  parts.insert(parts.end(), std::make_move_iterator(in_order.rbegin()),
               std::make_move_iterator(in_order.rend()));
}

void Append(std::string& path, const std::string& part) {
  if (!path.empty() && path.back() != '/') {
    path += '/';
  }
  path += part;
}

std::string ReadLinkAt(int directory, const std::string& name, bool& ok) {
  char buffer[PATH_MAX];
  ssize_t length = ::readlinkat(directory, name.c_str(), buffer, sizeof buffer);
  ok = length >= 0 && static_cast<std::size_t>(length) < sizeof buffer;
  if (length >= 0 && !ok) {
    errno = ENAMETOOLONG;
  }
  return ok ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

void PathWalk::close_all() {
  directories_.clear();
}

std::vector<struct stat> PathWalk::directory_chain() const {
  std::vector<struct stat> chain;
  chain.reserve(directories_.size());
  for (const Directory& directory : directories_) {
    chain.push_back(directory.info);
  }
  return chain;
}

bool PathWalk::enter(const std::string& part) {
  Directory entered{OwnedDescriptor(::openat(directories_.back().fd.get(), part.c_str(),
                                             O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)),
                    {}};
  if (!entered.fd.is_open() || ::fstat(entered.fd.get(), &entered.info) != 0) {
    return false;
  }
  directories_.push_back(std::move(entered));
  return true;
}

// ".." of the root is the root. Above a current directory whose chain is not known there is
// nothing to pop back to, so its parent is opened instead.
void PathWalk::leave() {
  if (directories_.size() > 1) {
    directories_.pop_back();
    return;
  }
  if (chain_known_) {
    return;
  }
  OwnedDescriptor parent(
      ::openat(directories_.back().fd.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat info {};
  if (!parent.is_open() || ::fstat(parent.get(), &info) != 0) {
    return;
  }
  directories_.back() = {std::move(parent), info};
}

// The walk begins again with one directory, "/" or ".", whose identity is known.
bool PathWalk::start_with(const char* directory, bool chain_known) {
  close_all();
  chain_known_ = chain_known;
  OwnedDescriptor opened(::open(directory, O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!opened.is_open()) {
    return false;
  }
  directories_.push_back({std::move(opened), {}});
  return ::fstat(directories_.back().fd.get(), &directories_.back().info) == 0;
}

bool PathWalk::start_at(bool absolute) {
  if (!start_with("/", true)) {
    return false;
  }
  if (absolute) {
    return true;
  }
  char buffer[PATH_MAX];
  bool reached = ::getcwd(buffer, sizeof buffer) != nullptr && buffer[0] == '/';
  std::vector<PathPart> parts;
  if (reached) {
    PushParts(buffer, false, parts);
  }
  while (reached && !parts.empty()) {
    reached = parts.back().text.empty() || enter(parts.back().text);
    parts.pop_back();
  }
  struct stat here {};
  if (reached && ::stat(".", &here) == 0 && here.st_dev == directories_.back().info.st_dev &&
      here.st_ino == directories_.back().info.st_ino) {
    return true;
  }
  // The current directory is out of the root's reach (removed, or moved while getcwd ran).
  return start_with(".", false);
}

void PathWalk::give_up(const std::vector<PathPart>& rest) {
  for (auto part = rest.rbegin(); part != rest.rend(); ++part) {
    Append(spelled_, part->text);
    if (part->from_name) {
      Append(met_, part->text);
    }
  }
  complete_ = false;
}

void PathWalk::pass(const PathPart& part) {
  Append(spelled_, part.text);
  if (part.from_name) {
    Append(met_, part.text);
  }
}

// The link `part` of the current directory: judged, then its target's parts put before the
// rest. The link is opened itself (O_PATH, not followed) and both its owner and its target are
// taken from what was opened, so a link swapped in after the look cannot lend another's target
// the trust of the one looked at. An entry that is no longer a link is looked at again. A
// refusal ends the walk with the whole name in its cause.
FileStatus PathWalk::follow(const PathPart& part, std::vector<PathPart>& rest) {
  std::string at = spelled_;
  Append(at, part.text);
  if (links_followed_ == kMostLinksFollowed) {
    errno = ELOOP;
    rest.push_back(part);
    give_up(rest);
    return FailureFromErrno("follow the links of", met_);
  }
  ++links_followed_;
  struct stat link {};
  OwnedDescriptor fd(
      ::openat(directories_.back().fd.get(), part.text.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  bool opened = fd.is_open() && ::fstat(fd.get(), &link) == 0;
  if (opened && !S_ISLNK(link.st_mode)) {
    rest.push_back(part);
    return FileStatus::Ok();
  }
  if (part.from_name) {
    Append(met_, part.text);
  }
  bool trusted =
      opened && (link.st_uid == ::geteuid() || link.st_uid == directories_.back().info.st_uid);
  bool read = false;
  std::string target = trusted ? ReadLinkAt(fd.get(), "", read) : "";
  fd.reset();
  if (!trusted || !read) {
    FileStatus refused = FailureFromErrno("follow the link", at);
    give_up(rest);
    if (opened && !trusted) {
      refused = FileStatus::Failure(
          error_number::kPermissionDenied,
          "cannot use " + met_ + ": " + at + " is a link of another user, which is not followed");
    }
    return refused;
  }
  if (link.st_uid != ::geteuid()) {
    foreign_links_.push_back({at, link.st_uid});
  }
  if (!target.empty() && target.front() == '/') {
    // assign(1, '/'), not = "/": GCC 12 at -O3 reports a false -Wrestrict overlap for the
    // assignment of a string literal here.
    spelled_.assign(1, '/');
    if (!start_at(true)) {
      FileStatus failed = FailureFromErrno("follow the link", at);
      give_up(rest);
      return failed;
    }
  }
  PushParts(target, false, rest);
  return FileStatus::Ok();
}

// The part as it stands in the current directory: its own spelling, else the one unique
// match ignoring case. False when neither is there (errno tells why).
bool PathWalk::look_up(std::string& part, struct stat& info) const {
  int directory = directories_.back().fd.get();
  if (::fstatat(directory, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    return true;
  }
  if (errno != ENOENT) {
    return false;
  }
  std::string match = UniqueMatchAt(directory, part);
  if (match.empty() || ::fstatat(directory, match.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    errno = ENOENT;
    return false;
  }
  part = match;
  return true;
}

void PathWalk::reset() {
  close_all();
  links_followed_ = 0;
  met_.clear();
  spelled_.clear();
  complete_ = false;
  failure_errno_ = 0;
  last_.clear();
  exists_ = false;
  last_info_ = {};
  foreign_links_.clear();
}

FileStatus PathWalk::walk(std::string_view name, LastLink last_link) {
  reset();
  original_ = NativeName(name);
  std::vector<PathPart> rest;
  PushParts(original_, true, rest);
  bool absolute = !original_.empty() && original_.front() == '/';
  // Built a character at a time for the same GCC 12 -Wrestrict false positive as in follow.
  met_.clear();
  if (absolute) {
    met_.push_back('/');
  }
  spelled_ = met_;
  if (original_.empty() || !start_at(absolute)) {
    failure_errno_ = original_.empty() ? ENOENT : errno;
    give_up(rest);
    return FileStatus::Ok();
  }
  // A name that ends in ".", ".." or "/" names the directory it ends in.
  exists_ = true;
  while (!rest.empty()) {
    exists_ = false;
    PathPart part = std::move(rest.back());
    rest.pop_back();
    bool at_end = rest.empty();
    if (part.text.empty() || part.text == "." || part.text == "..") {
      pass(part);
      if (part.text == "..") {
        leave();
      }
      exists_ = rest.empty();
      continue;
    }
    struct stat info {};
    if (!look_up(part.text, info)) {
      failure_errno_ = errno;
      if (at_end && failure_errno_ == ENOENT) {
        // A file that is not there yet, in a directory that is: its name stays as given.
        pass(part);
        last_ = part.text;
        failure_errno_ = 0;
        break;
      }
      rest.push_back(std::move(part));
      give_up(rest);
      return FileStatus::Ok();
    }
    bool is_link = S_ISLNK(info.st_mode) && (!at_end || last_link == LastLink::kFollow);
    if (is_link) {
      FileStatus followed = follow(part, rest);
      if (!followed.ok()) {
        return followed;
      }
      continue;
    }
    pass(part);
    if (at_end) {
      last_ = part.text;
      exists_ = true;
      last_info_ = info;
      break;
    }
    if (!S_ISDIR(info.st_mode) || !enter(part.text)) {
      failure_errno_ = S_ISDIR(info.st_mode) ? errno : ENOTDIR;
      give_up(rest);
      return FileStatus::Ok();
    }
  }
  if (exists_ && last_.empty()) {
    last_info_ = directories_.back().info;
  }
  complete_ = true;
  return FileStatus::Ok();
}

}  // namespace tovmu
