// Making a change of a directory's entries durable: after a file is created, renamed or removed,
// the directory that holds it is synced, so that a power cut cannot undo the change once the
// program has gone on as if it were done. The files' own contents are synced by their writers.
#pragma once

#include <string>

namespace tovmu {

// Syncs the directory that holds `path` (a bare name: the current directory). Some file systems
// refuse to sync a directory; the change has taken place all the same, so that is no failure
// and nothing is reported.
void SyncDirectoryOf(const std::string& path);

}  // namespace tovmu
