// The edit lock on the system: a lock beside the data file (lock_beside.h), whose holder is
// named when another process has it.
#include "files/edit_lock.h"

#include "files/ascii_case.h"
#include "files/file_path.h"
#include "files/hidden_names.h"
#include "files/trusted_open.h"

namespace tovmu {
namespace {

constexpr std::string_view kLockEnding = ".tovmu-edit";

// The name in lower case: files are found ignoring case, so two configurations that spell a
// database's name differently reach the same file, and must reach the same lock.
std::string EditLockPathBeside(const std::string& file) {
  return HiddenPathBeside(file, AsciiLowered(LastPartOf(file)), kLockEnding);
}

}  // namespace

std::string EditLockPathFor(std::string_view data_file) {
  std::string file = ResolvePathToCreate(NativeName(data_file));
  std::string followed;
  if (FollowTrustedLinks(file, followed).ok()) {
    file = followed;
  }
  return EditLockPathBeside(file);
}

EditLock::Attempt EditLock::try_lock(std::string_view data_file) {
  // Made only in the data file's directory as walked: never through a link that is not
  // trusted, nor where a link's owner or the configuration's owner could not make a file.
  return lock_.try_lock(ResolvePathToCreate(NativeName(data_file)), EditLockPathBeside,
                        LockBeside::Holder::kNamed);
}

}  // namespace tovmu
