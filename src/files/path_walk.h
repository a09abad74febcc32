// Finding the file a name means one part at a time, as the kernel would, but judging every
// symbolic link on the way, in a directory part as at the end: each part is looked at in the
// directory opened for the part before it (never followed by the lookup itself), a link is
// followed only when it belongs to the running user or to the owner of the directory that holds
// it, and the walk keeps what each directory it passed through was, from the root down, so
// that whether another user could have come the same way is judged on the directories actually
// used. The case-insensitive search and "\" as a separator (file_path.h) work in every part.
// What may be read or written at the end is trusted_open.h's business.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "files/file_error.h"
#include "files/file_path.h"
#include "files/owned_descriptor.h"

namespace tovmu {

// Whether a link at the last part is followed (the operator's files) or stands as the file
// itself (the program's own files, which replace a link instead of writing through it).
enum class LastLink { kFollow, kKeep };

// A part of a path still to be walked, and whether it comes from the name itself (and so is
// part of what the name means as met) or from a link's target.
struct PathPart {
  std::string text;
  bool from_name = false;
};

class PathWalk {
 public:
  PathWalk() = default;
  PathWalk(const PathWalk&) = delete;
  PathWalk& operator=(const PathWalk&) = delete;

  // Walks the name. A link that is not trusted is refused (70) with a cause that names it; more
  // than 40 links give the system's "too many levels". A part that cannot be passed (missing,
  // not a directory, no permission) ends the walk early without failing: complete() is then
  // false and spelled() the rest of the name appended as it is, for the caller's own open or
  // create to fail on with the system's reason.
  FileStatus walk(std::string_view name, LastLink last_link);

  // The name as met: "\" as "/", each part of it in the spelling found on disk.
  const std::string& met() const { return met_; }
  // The path that reaches the last part without the links walked through at its end: what the
  // last link followed names, with the parts after it (the name as met when none was).
  const std::string& spelled() const { return spelled_; }
  bool complete() const { return complete_; }
  // When not complete: the errno of the part that could not be passed.
  int failure_errno() const { return failure_errno_; }
  // When complete: the directory that holds the last part, open for lookups (O_PATH), and the
  // directories from the root down to it; the last part as found, and whether something
  // stands there (its lstat then in last_info()). An empty last part means the name ends in a
  // directory.
  int directory() const { return directories_.back().fd.get(); }
  std::vector<struct stat> directory_chain() const;
  // False when the directories above the current directory could not be looked at: then no one
  // else's access can be judged, and a check of it fails.
  bool chain_known() const { return chain_known_; }
  const std::string& last() const { return last_; }
  bool exists() const { return exists_; }
  const struct stat& last_info() const { return last_info_; }
  // Every link followed that belongs to someone other than the running user.
  const std::vector<FollowedLink>& foreign_links() const { return foreign_links_; }

 private:
  struct Directory {
    OwnedDescriptor fd;
    struct stat info {};
  };
  void close_all();
  void reset();
  bool start_with(const char* directory, bool chain_known);
  bool start_at(bool absolute);
  bool enter(const std::string& part);
  void leave();
  bool look_up(std::string& part, struct stat& info) const;
  void pass(const PathPart& part);
  FileStatus follow(const PathPart& part, std::vector<PathPart>& rest);
  void give_up(const std::vector<PathPart>& rest);

  std::vector<Directory> directories_;
  bool chain_known_ = true;
  int links_followed_ = 0;
  std::string original_;
  std::string met_;
  std::string spelled_;
  bool complete_ = false;
  int failure_errno_ = 0;
  std::string last_;
  bool exists_ = false;
  struct stat last_info_ {};
  std::vector<FollowedLink> foreign_links_;
};

}  // namespace tovmu
