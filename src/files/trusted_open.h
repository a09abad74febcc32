// The one way the operator's files (the configuration file and the data files) are opened for
// reading, by the start-up's look at the configuration as by every reader, and the one check of
// where any file is created or replaced. Names are found part by part (path_walk.h): a link, in
// any part, is followed only when trusted, and a link of another user only to a file that user
// could have read, or into a place where they could have put the file (user_access.h). Within
// a configuration owner's scope (configuration_owner.h) that owner must have been able to do
// the same. So a run as root never reads, and then publishes in files the door shows, what the
// link's owner or the configuration's owner could not read, nor writes where they could not.
// Only regular files are opened, and the open never waits. Replacing the files is
// replacement_file.h's business.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

#include "files/file_error.h"
#include "files/owned_descriptor.h"
#include "files/path_walk.h"

namespace tovmu {

// Opens the file the name means for reading. On success `fd` holds the open descriptor
// (blocking reads, close-on-exec), `path` the name as found that messages name,
// `info` what fstat says of the file opened. Failures name the file: 53 when it does not
// exist (a dangling link included); 70 for a link of another user that is not trusted, or whose
// owner could not read what it leads to, and for a file the configuration's owner could not
// read; 75 for anything but a regular file, refused before it is opened so that opening a
// device has no effect of its own; the system's own failure else.
FileStatus OpenTrustedForReading(std::string_view name, OwnedDescriptor& fd, std::string& path,
                                 struct stat& info);

// The directory a write was judged in, held open. The writer creates and renames its files by
// path, and a directory of the path could be swapped for a link after the judgement; a file
// just created is therefore checked to be in the directory judged, and so a rename by the same
// path (which needs that file at its old name) cannot reach anywhere else either.
class TrustedPlace {
 public:
  TrustedPlace() = default;
  TrustedPlace(const TrustedPlace&) = delete;
  TrustedPlace& operator=(const TrustedPlace&) = delete;

  void hold(int directory);  // takes a duplicate of the descriptor
  // Whether the file open as `fd`, created at `path`, is the entry of that name (the last part
  // of `path`) in the directory judged. False when no directory is held.
  bool holds(const std::string& path, int fd) const;

 private:
  OwnedDescriptor directory_;
};

// Where a file the name means may be created or replaced: `path` receives the path to write,
// without the links walked through (a link at the end is followed or kept as `last_link`
// says; a new file keeps its name as given), and `place`, when given, the directory judged.
// Refused (70, naming the file) when a link is not trusted, or when a link's owner or the
// configuration's owner could not have put the file there themselves; a directory on the way
// that cannot be passed gives the system's reason. A directory at the end is left for the
// caller to refuse.
FileStatus FindTrustedPlaceToWrite(std::string_view name, LastLink last_link, std::string& path,
                                   TrustedPlace* place = nullptr);

// Where a file of the program's own goes beside the file the name means (a lock): the name is
// walked as for FindTrustedPlaceToWrite with its last link followed, `path` receives what
// `beside` makes of the file's path (a name in the same directory), and the file is refused
// where a link's owner or the configuration's owner could not have made it there.
FileStatus FindTrustedPlaceBeside(std::string_view name,
                                  const std::function<std::string(const std::string&)>& beside,
                                  std::string& path, TrustedPlace* place);

}  // namespace tovmu
