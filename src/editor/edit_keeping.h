// Keeping the operator's edit safe while the editor runs: when a copy of the lines is due and
// the hook that writes it. The text is kept within kQuietBeforeKeeping after its last change
// once the keys stop, and at least every kLongestUnkept while they go on, but only between
// keys, when none is waiting, so that no key ever waits for a copy. What the copy is and where
// it goes is the caller's (doorfiles/recovery_copy.h); the editor only says when.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tovmu {

constexpr std::chrono::seconds kQuietBeforeKeeping{2};
constexpr std::chrono::seconds kLongestUnkept{30};

// Writes the copy of the lines as they stand now. Returns a message for the status line when
// the copy could not be written (empty when it was); it must not throw.
using EditKeeper = std::function<std::string()>;

class KeepSchedule {
 public:
  using Time = std::chrono::nanoseconds;

  // The text starts as kept at this change count (the caller's copy, if any, is current).
  explicit KeepSchedule(std::uint64_t changes = 0) : kept_(changes), seen_(changes) {}

  // The text's change count (text_buffer.h) as it stands at `now`.
  void observe(std::uint64_t changes, Time now);
  // Whether the text changed since the last copy.
  bool unkept() const { return seen_ != kept_; }
  // How long after `now` the next copy is due (zero when it is due now); nothing while the text
  // is kept.
  std::optional<Time> due_in(Time now) const;
  // A copy of the text at the last observed change count was written (or tried: a copy that
  // failed is tried again at the next change, not in a loop).
  void kept() { kept_ = seen_; }

 private:
  std::uint64_t kept_;
  std::uint64_t seen_;
  Time first_unkept_{};  // the first change since the last copy
  Time last_change_{};
};

}  // namespace tovmu
