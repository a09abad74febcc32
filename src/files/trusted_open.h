// The one way the operator's files (the configuration file and the data files) are opened for
// reading, by the start-up's look at the configuration as by every reader: the name is found as
// every name is (file_path.h), links are followed only when trusted (FollowTrustedLinks), and a
// link of another user is followed only to a file that user could have read (user_access.h),
// so a run as root never reads, and then publishes in files the door shows, what the link's
// owner could not read. Only regular files are opened, and the open never waits. Replacing the
// files is replacement_file.h's business.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "files/file_error.h"

namespace tovmu {

// Opens the file the name means for reading. On success `fd` is an open descriptor (blocking
// reads, close-on-exec) that the caller closes, `path` the resolved path that messages name,
// `info` what fstat says of the file opened. Failures name the file: 53 when it does not
// exist (a dangling link included); 70 for a link of another user that is not trusted, or whose
// owner could not read what it leads to; 75 for anything but a regular file, refused before it
// is opened so that opening a device has no effect of its own; the system's own failure else.
FileStatus OpenTrustedForReading(std::string_view name, int& fd, std::string& path,
                                 struct stat& info);

}  // namespace tovmu
