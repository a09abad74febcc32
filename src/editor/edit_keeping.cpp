#include "editor/edit_keeping.h"

#include <algorithm>

namespace tovmu {

void KeepSchedule::observe(std::uint64_t changes, Time now) {
  if (changes == seen_) {
    return;
  }
  if (!unkept()) {
    first_unkept_ = now;
  }
  last_change_ = now;
  seen_ = changes;
}

std::optional<KeepSchedule::Time> KeepSchedule::due_in(Time now) const {
  if (!unkept()) {
    return std::nullopt;
  }
  Time due = std::min<Time>(last_change_ + kQuietBeforeKeeping, first_unkept_ + kLongestUnkept);
  return std::max(Time(0), due - now);
}

}  // namespace tovmu
