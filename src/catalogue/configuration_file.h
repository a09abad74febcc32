// Reading the configuration file into the catalogue and writing it back. The file's layout is
// documented in configuration_file.cpp.
#pragma once

#include <string>
#include <string_view>

#include "catalogue/catalogue.h"
#include "files/file_error.h"

namespace tovmu {

// Reads the file at `path`. Refuses, before anything is used, what the catalogue cannot hold
// or the program cannot use; the status's cause then names the file, the line and the fault.
FileStatus read_configuration(const std::string& path, Catalogue& catalogue);

// Whether a text can stand as a whole line of the file: it holds no line end.
bool FitsAsLine(std::string_view text);
// Whether a text can stand as an item (an index name, an item line) and read back unchanged:
// a line that is not empty, does not begin with a blank and holds no comma.
bool FitsAsItem(std::string_view text);

// Replaces the file at `path` whole with the catalogue's content; the catalogue then knows the
// file as written (on_disk), so its own write does not count as a change.
FileStatus write_configuration(const std::string& path, Catalogue& catalogue);

// Whether the file at `path` is no longer the one the catalogue was read from or last wrote:
// replaced, changed, or gone (another copy of the program, or an editor, was at it). A stat
// and a comparison, cheap enough before every operation. A change in place that keeps the size
// within one tick of the file system's clock is not seen. The caller holds the configuration
// lock (files/configuration_lock.h) so that the answer stays true while the operation runs.
bool configuration_changed_on_disk(const std::string& path, const Catalogue& catalogue);

// For the start of an operation, under the lock: reads the file again when it changed on disk
// (configuration_changed_on_disk), so that what another session changed is not thrown away by
// this one's next rewrite. `reread` tells whether it was read. A file that is refused (or gone)
// leaves the catalogue as it was and gives the reader's failure.
FileStatus refresh_configuration(const std::string& path, Catalogue& catalogue,
                                 bool* reread = nullptr);

}  // namespace tovmu
