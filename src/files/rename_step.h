// The one way the file services rename a file, so that a test can make any rename fail, or stop
// the process, at a chosen file: every rename of a replacement (replacement_file.h), of a set's
// installation, repair and kept copies (replacement_set.h) goes through the step in place before
// the system's rename runs. The renames themselves, with their two meanings (replace what stands
// at the new name, or never replace anything), stay here, so a step cannot change them. A set's
// other changes of its directory, the links that keep its old files aside and the removals of
// its kept copies and its marker, go through steps of their own in the same way, and so do the
// syncs of a replacement's file, of a set's marker and of their directory, so that a test can
// stop a set's installation between any two of its steps.
#pragma once

#include <functional>
#include <string>

namespace tovmu {

// Called before each rename with its two names: 0 lets the rename go ahead, -1 (with errno set)
// fails it as the system's rename would fail, without renaming anything.
using RenameStep = std::function<int(const std::string& from, const std::string& to)>;

// Puts `step` in place (an empty function: every rename goes ahead); returns the one it
// replaces.
RenameStep SetRenameStep(RenameStep step);

// rename(2) through the step: 0, or -1 with errno set.
int RenameThroughStep(const std::string& from, const std::string& to);

// The same without replacing anything: a name that exists at `to` fails the rename with EEXIST
// (renameat2 with RENAME_NOREPLACE).
int RenameWithoutReplacingThroughStep(const std::string& from, const std::string& to);

// The steps before a set's links (called with the linked file and the new name) and before its
// removals (called with the name and an empty second name); each set and used as the rename
// step is.
RenameStep SetLinkStep(RenameStep step);
RenameStep SetRemovalStep(RenameStep step);

// link(2) of `from` at `to`, which must not exist (never following a link at `from`), through
// the link step: 0, or -1 with errno set.
int LinkThroughStep(const std::string& from, const std::string& to);

// unlink(2) through the removal step: 0, or -1 with errno set.
int RemoveThroughStep(const std::string& path);

// The step before each sync of a replacement's file, a set's marker or their directory (called
// with the path of what is synced and an empty second name), set and used as the rename step is.
RenameStep SetSyncStep(RenameStep step);

// fsync(2) of the open file `fd`, whose path is `path`, or fdatasync(2) when `data_only`,
// through the sync step: 0, or -1 with errno set.
int SyncThroughStep(int fd, const std::string& path, bool data_only = false);

}  // namespace tovmu
