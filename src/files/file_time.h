// The order of two file times (modification times to the nanosecond), for the one rule that
// says a set is older than its data file and the one that keeps a new set from being so.
#pragma once

#include <ctime>

namespace tovmu {

constexpr bool IsEarlier(const std::timespec& a, const std::timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

}  // namespace tovmu
