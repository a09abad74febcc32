// The one way the file services rename a file, so that a test can make any rename fail, or stop
// the process, at a chosen file: every rename of a replacement (replacement_file.h), of a set's
// installation, repair and kept copies (replacement_set.h) goes through the step in place before
// the system's rename runs. The renames themselves, with their two meanings (replace what stands
// at the new name, or never replace anything), stay here, so a step cannot change them.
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

}  // namespace tovmu
