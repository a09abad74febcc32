#include "platform/clock.h"

#include <algorithm>
#include <thread>

namespace tovmu {
namespace {

constexpr std::int64_t kTickNumerator = 1193182;  // PIT input clock, Hz
constexpr std::int64_t kTickDenominator = 65536;  // divisor of the BIOS tick
constexpr std::int64_t kNanosPerSecond = 1000000000;

// Nanoseconds times the tick rate pass the 64-bit range after about two hours.
__extension__ using Wide = __int128;

}  // namespace

std::uint32_t TicksAfter(std::chrono::nanoseconds elapsed) {
  Wide ticks = Wide{elapsed.count()} * kTickNumerator / (Wide{kTickDenominator} * kNanosPerSecond);
  return static_cast<std::uint32_t>(ticks);
}

std::chrono::nanoseconds TimeOfTick(std::uint64_t tick) {
  Wide numerator = Wide{tick} * kTickDenominator * kNanosPerSecond;
  // Rounded up, so that a sleep until this moment wakes inside the tick, never just before it.
  Wide nanoseconds = (numerator + kTickNumerator - 1) / kTickNumerator;
  return std::chrono::nanoseconds(static_cast<std::int64_t>(nanoseconds));
}

SystemClock::SystemClock() : start_(std::chrono::steady_clock::now()) {}

std::uint32_t SystemClock::ticks() const {
  return TicksAfter(std::chrono::steady_clock::now() - start_);
}

void SystemClock::sleep_until_tick_changes(std::uint32_t seen) {
  while (ticks() == seen) {
    std::this_thread::sleep_until(start_ + TimeOfTick(std::uint64_t{seen} + 1));
  }
}

std::chrono::nanoseconds SystemClock::time_until_tick_changes(std::uint32_t seen) const {
  if (ticks() != seen) {
    return std::chrono::nanoseconds(0);
  }
  auto left = start_ + TimeOfTick(std::uint64_t{seen} + 1) - std::chrono::steady_clock::now();
  return std::max(std::chrono::nanoseconds(0),
                  std::chrono::duration_cast<std::chrono::nanoseconds>(left));
}

std::chrono::nanoseconds ManualClock::time_until_tick_changes(std::uint32_t seen) const {
  if (ticks_ != seen) {
    return std::chrono::nanoseconds(0);
  }
  return TimeOfTick(std::uint64_t{seen} + 1) - TimeOfTick(seen);
}

void ManualClock::sleep_until_tick_changes(std::uint32_t seen) {
  if (ticks_ == seen) {
    ++ticks_;
  }
}

}  // namespace tovmu
