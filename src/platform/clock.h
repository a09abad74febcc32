// The PC's clock tick counter, about 18.2 ticks a second (1193182 / 65536 Hz). The system clock
// derives it from the monotonic clock; the manual clock moves only when someone waits on it, so
// tests that wait take no time.
#pragma once

#include <chrono>
#include <cstdint>

namespace tovmu {

// The tick count after `elapsed` of running (a 32-bit counter, as the BIOS keeps), and the
// first moment of tick `tick`. Exact for any run length, however long the program stays open.
std::uint32_t TicksAfter(std::chrono::nanoseconds elapsed);
std::chrono::nanoseconds TimeOfTick(std::uint64_t tick);

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint32_t ticks() const = 0;
  // Blocks until ticks() differs from `seen`.
  virtual void sleep_until_tick_changes(std::uint32_t seen) = 0;
  // How long sleep_until_tick_changes(seen) would sleep from now, as far as the clock knows;
  // zero when it cannot say.
  virtual std::chrono::nanoseconds time_until_tick_changes(std::uint32_t seen) const {
    static_cast<void>(seen);
    return std::chrono::nanoseconds(0);
  }
};

class SystemClock final : public Clock {
 public:
  SystemClock();
  std::uint32_t ticks() const override;
  void sleep_until_tick_changes(std::uint32_t seen) override;
  std::chrono::nanoseconds time_until_tick_changes(std::uint32_t seen) const override;

 private:
  std::chrono::steady_clock::time_point start_;
};

class ManualClock final : public Clock {
 public:
  std::uint32_t ticks() const override { return ticks_; }
  void sleep_until_tick_changes(std::uint32_t seen) override;
  // A wait takes a whole tick, from the start of the tick `seen` to the next, as a display
  // that keeps its own time (the headless one) should count it.
  std::chrono::nanoseconds time_until_tick_changes(std::uint32_t seen) const override;
  void advance(std::uint32_t ticks) { ticks_ += ticks; }

 private:
  std::uint32_t ticks_ = 0;
};

}  // namespace tovmu
