#include "platform/clock.h"

#include <thread>

namespace tovmu {
namespace {

constexpr std::int64_t kTickNumerator = 1193182;  // PIT input clock, Hz
constexpr std::int64_t kTickDenominator = 65536;  // divisor of the BIOS tick
constexpr std::int64_t kNanosPerSecond = 1000000000;

std::chrono::nanoseconds TimeOfTick(std::uint64_t tick) {
  return std::chrono::nanoseconds(static_cast<std::int64_t>(tick) * kTickDenominator *
                                  kNanosPerSecond / kTickNumerator);
}

}  // namespace

SystemClock::SystemClock() : start_(std::chrono::steady_clock::now()) {}

std::uint32_t SystemClock::ticks() const {
  auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::steady_clock::now() - start_)
                     .count();
  return static_cast<std::uint32_t>(elapsed * kTickNumerator / kTickDenominator / kNanosPerSecond);
}

void SystemClock::sleep_until_tick_changes(std::uint32_t seen) {
  while (ticks() == seen) {
    std::this_thread::sleep_until(start_ + TimeOfTick(std::uint64_t{seen} + 1));
  }
}

void ManualClock::sleep_until_tick_changes(std::uint32_t seen) {
  if (ticks_ == seen) {
    ++ticks_;
  }
}

}  // namespace tovmu
