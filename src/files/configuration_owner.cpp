// The bounding user is one value for the whole process: the check of several databases runs in
// threads, which all act for the same configuration.
#include "files/configuration_owner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "files/trusted_open.h"

namespace tovmu {
namespace {

constexpr long long kNobodyBounds = -1;
std::atomic<long long> bounding_owner{kNobodyBounds};

}  // namespace

ConfigurationOwnerScope::ConfigurationOwnerScope(std::string_view configuration_name)
    : previous_(bounding_owner.exchange(kNobodyBounds)) {
  if (::geteuid() != 0) {
    return;
  }
  int fd = -1;
  std::string path;
  struct stat info {};
  if (!OpenTrustedForReading(configuration_name, fd, path, info).ok()) {
    return;
  }
  ::close(fd);
  if (info.st_uid != 0) {
    bounding_owner.store(static_cast<long long>(info.st_uid));
  }
}

ConfigurationOwnerScope::~ConfigurationOwnerScope() {
  bounding_owner.store(previous_);
}

std::optional<uid_t> ConfigurationOwner() {
  long long owner = bounding_owner.load();
  if (owner == kNobodyBounds) {
    return std::nullopt;
  }
  return static_cast<uid_t>(owner);
}

}  // namespace tovmu
