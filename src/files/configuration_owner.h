// Whose rights a run as root is bounded by: the configuration file names the files a run reads
// and writes, absolute names and ".." included, so when root runs on a configuration that
// another user owns, that user could otherwise make root read a file they may not read, and
// publish it in the files the door shows, or write where they may not. Within a scope the
// operator's files are read, and every file created or replaced, only where the configuration's
// owner could have done so themselves (trusted_open.h applies the rule). A run on its own
// configuration, or a run that is not root, is bounded by nothing beyond the kernel's checks.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string_view>

namespace tovmu {

class ConfigurationOwnerScope {
 public:
  // Looks at the configuration file the name means (opened as every file of the operator's
  // is); when the process is root and the file belongs to another user, that user bounds the
  // run until the scope ends. A configuration that cannot be opened bounds nothing: the run's
  // own reading of it reports why, and a new one is root's own.
  explicit ConfigurationOwnerScope(std::string_view configuration_name);
  ~ConfigurationOwnerScope();
  ConfigurationOwnerScope(const ConfigurationOwnerScope&) = delete;
  ConfigurationOwnerScope& operator=(const ConfigurationOwnerScope&) = delete;

 private:
  long long previous_;
};

// The owner of the innermost scope's configuration, when it bounds the run.
std::optional<uid_t> ConfigurationOwner();

}  // namespace tovmu
