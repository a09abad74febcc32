// The configuration lock on the system: a lock beside the configuration file (lock_beside.h),
// named "." + its name + ".lock".
#include "files/configuration_lock.h"

#include "files/file_path.h"
#include "files/hidden_names.h"
#include "files/trusted_open.h"

namespace tovmu {
namespace {

constexpr std::string_view kLockEnding = ".lock";

std::string LockPathBeside(const std::string& file) {
  return HiddenPathBeside(file, LastPartOf(file), kLockEnding);
}

}  // namespace

std::string LockPathFor(std::string_view config_path) {
  std::string file = ResolveExistingPath(config_path);
  std::string followed;
  if (FollowTrustedLinks(file, followed).ok()) {
    file = followed;
  }
  return LockPathBeside(file);
}

ConfigurationLock::Attempt ConfigurationLock::try_lock(std::string_view config_path) {
  // Made only in the configuration's directory as walked: never through a link that is not
  // trusted, nor where the owner of a link to it could not make a file.
  return lock_.try_lock(ResolveExistingPath(config_path), LockPathBeside,
                        LockBeside::Holder::kNotNamed);
}

}  // namespace tovmu
