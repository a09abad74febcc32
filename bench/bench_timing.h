// Wall-clock timing the benchmarks share: each times its operation and the operation's floor in
// turn with these, and reports both through manual time and counters.
#pragma once

#include <chrono>

namespace tovmu::bench {

inline double SecondsOf(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Seconds that `work` took.
template <typename Work>
double Timed(Work&& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return SecondsOf(std::chrono::steady_clock::now() - start);
}

}  // namespace tovmu::bench
