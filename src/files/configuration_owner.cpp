// The bound is one value for the whole process: the check of several databases runs in
// threads, which all act for the same configuration, read before they start.
#include "files/configuration_owner.h"

#include <unistd.h>

#include <atomic>

namespace tovmu {
namespace {

constexpr long long kNobodyBounds = -1;
std::atomic<long long> bounding_owner{kNobodyBounds};
std::atomic<bool> in_scope{false};

}  // namespace

ConfigurationOwnerScope::ConfigurationOwnerScope()
    : previous_(bounding_owner.exchange(kNobodyBounds)),
      previously_active_(in_scope.exchange(true)) {}

ConfigurationOwnerScope::~ConfigurationOwnerScope() {
  bounding_owner.store(previous_);
  in_scope.store(previously_active_);
}

void BoundByConfigurationOwner(uid_t owner) {
  if (!in_scope.load()) {
    return;
  }
  bool bounded = ::geteuid() == 0 && owner != 0;
  bounding_owner.store(bounded ? static_cast<long long>(owner) : kNobodyBounds);
}

std::optional<uid_t> ConfigurationOwner() {
  long long owner = bounding_owner.load();
  if (owner == kNobodyBounds) {
    return std::nullopt;
  }
  return static_cast<uid_t>(owner);
}

}  // namespace tovmu
