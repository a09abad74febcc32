// VwRefresh of the help window (the blank 25 x 80 virtual screen, the 12 x 61 window, its frame
// and title) against the least memory traffic any such refresh has, measured in the same run:
// the virtual screen's cells copied into a composite buffer, the window's rows over them, and
// the composite copied to screen memory. The time reported is VwRefresh's; the counters give
// the floor's and the ratio between the two.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench_timing.h"
#include "harness/headless_display.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "support/direct_video.h"
#include "support/virtual_windows.h"

namespace {

using tovmu::bench::SecondsOf;

// The floor: the same cells moved by plain copies, nothing looked at.
void PlainCompose(const std::vector<tovmu::Cell>& screen, const std::vector<tovmu::Cell>& window,
                  std::vector<tovmu::Cell>& composite, tovmu::TextScreen& memory) {
  std::copy(screen.begin(), screen.end(), composite.begin());
  for (int k = 0; k < 12; ++k) {
    const tovmu::Cell* row = window.data() + k * 80;
    std::copy(row, row + 61, composite.begin() + (5 + k) * 80 + 9);
  }
  std::copy(composite.begin(), composite.end(), memory.cells());
}

void BM_VwRefreshAgainstPlainCopies(benchmark::State& state) {
  tovmu::HeadlessDisplay display;
  tovmu::ManualClock clock;
  tovmu::Machine machine(display, clock);
  tovmu::DirectVideo video(machine);
  tovmu::VirtualWindows windows(video);
  tovmu::VwInitStatus started = tovmu::VwInitStatus::kNoMemory;
  tovmu::VwOpenStatus opened = tovmu::VwOpenStatus::kNoMemory;
  int handle = 0;
  tovmu::VwInit(windows, 25, 80, started);
  tovmu::VwOpen(windows, 25, 80, 6, 10, 17, 70, handle, opened);
  if (started != tovmu::VwInitStatus::kStarted || opened != tovmu::VwOpenStatus::kOpened) {
    state.SkipWithError("the window did not open");
    return;
  }
  tovmu::VwSetFrame(windows, handle, 4, 15, 4);
  tovmu::VwSetTitle(windows, handle, "TOVMU Help Screen", 4, 7);
  tovmu::VwSetColor(windows, handle, 14, 3);
  tovmu::VwClear(windows, handle);

  std::vector<tovmu::Cell> screen(2000, tovmu::MakeCell(' ', 7));
  std::vector<tovmu::Cell> window(2000, tovmu::MakeCell(' ', 0x3E));
  std::vector<tovmu::Cell> composite(2000);
  double ours = 0;
  double floor = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    tovmu::VwRefresh(windows);
    benchmark::DoNotOptimize(machine.screen().cells());
    auto middle = std::chrono::steady_clock::now();
    PlainCompose(screen, window, composite, machine.screen());
    benchmark::DoNotOptimize(machine.screen().cells());
    auto end = std::chrono::steady_clock::now();
    ours += SecondsOf(middle - start);
    floor += SecondsOf(end - middle);
    state.SetIterationTime(SecondsOf(middle - start));
  }
  state.counters["plain_copies_us"] = benchmark::Counter(floor * 1e6 / state.iterations());
  state.counters["ratio"] = benchmark::Counter(ours / floor);
}

BENCHMARK(BM_VwRefreshAgainstPlainCopies)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
