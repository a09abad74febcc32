// Whose rights a run as root is bounded by: the configuration file names the files a run reads
// and writes, absolute names and ".." included, so when root runs on a configuration that
// another user owns, that user could otherwise make root read a file they may not read, and
// publish it in the files the door shows, or write where they may not. Within a run's scope,
// every read of the configuration sets the bound from the file it read (the owner taken from
// the same open as the text, so a file swapped in meanwhile cannot give its text another
// owner's freedom); from then on the operator's files are read, and every file created or
// replaced, only where that owner could have done so themselves (trusted_open.h applies the
// rule). A run on its own configuration, or a run that is not root, is bounded by nothing beyond
// the kernel's checks; so is anything outside a scope.
#pragma once

#include <sys/types.h>

#include <optional>

namespace tovmu {

// One run of the program or of a batch mode; the bound before it is back when it ends.
class ConfigurationOwnerScope {
 public:
  ConfigurationOwnerScope();
  ~ConfigurationOwnerScope();
  ConfigurationOwnerScope(const ConfigurationOwnerScope&) = delete;
  ConfigurationOwnerScope& operator=(const ConfigurationOwnerScope&) = delete;

 private:
  long long previous_;
  bool previously_active_;
};

// The configuration file has just been opened for reading, and belongs to `owner`: within a
// scope, the run is bounded by that owner from now on when the process is root and the owner is
// not; otherwise by no one.
void BoundByConfigurationOwner(uid_t owner);

// The owner that bounds the run, when one does.
std::optional<uid_t> ConfigurationOwner();

}  // namespace tovmu
