// The editor's find, undo and redo, each against its floor measured in the same run:
// - F3 over the edit operation's largest array (32,767 product lines), the only match on the
//   last line and in another case than the search text, against one std::search and one memmem
//   pass over the same bytes held in one block (goal: within 2x of the std::search pass);
// - Ctrl-Z and Ctrl-R of a Ctrl-Y and of a 40-character typing run at line 1 of the 32,867-line
//   array, against the same keys on a 124-line array (goals: within 1.2x, under 0.1 ms). The
//   undo and the redo of a Ctrl-Y move every line after line 1, as the Ctrl-Y itself does, so
//   the Ctrl-Y key on the same array is measured beside them as their second floor;
// - the undo history's size after 10,000 typed keys in one edit (goal: under 1 MB).
//
// The editor runs headless with keys fed one at a time, as in editor_keys_bench; the manual
// clock makes Ctrl-Y's wait for the next tick free.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/key.h"
#include "running_editor.h"

namespace {

using tovmu::Key;
using tovmu::bench::kSpareLines;
using tovmu::bench::ProductLine;
using tovmu::bench::RunningEditor;
using tovmu::bench::Timed;
namespace keys = tovmu::keys;

constexpr int kSmallText = 24;
constexpr int kLargeText = 32767;

// The text the find looks for; the last line holds it in other letters.
constexpr const char* kSearchText = "ZEBRA CROSSING";
// The large array's lines, the last one holding the search text.
std::string LineWithTheMatchLast(int k) {
  std::string line = ProductLine(k);
  if (k == kLargeText) {
    line.replace(40, 14, "Zebra Crossing");
  }
  return line;
}

void BM_FindOnTheLastLine(benchmark::State& state) {
  RunningEditor editor(kLargeText, LineWithTheMatchLast);
  // The first search through the prompt of Ctrl-F; F3 repeats it.
  editor.press_and_answer(keys::kCtrlF, kSearchText);
  std::string block;
  for (int k = 1; k <= kLargeText; ++k) {
    block += editor.lines()[k];
  }
  const std::string exact = "Zebra Crossing";
  double ours = 0;
  double std_search = 0;
  double memmem_pass = 0;
  std::size_t found = 0;
  for (auto _ : state) {
    editor.press(keys::kCtrlPgUp);
    const double time = Timed([&] { editor.press(keys::kF3); });
    ours += time;
    state.SetIterationTime(time);
    std_search += Timed([&] {
      auto at = std::search(block.begin(), block.end(), exact.begin(), exact.end());
      found += static_cast<std::size_t>(at - block.begin());
    });
    memmem_pass += Timed([&] {
      const void* at = memmem(block.data(), block.size(), exact.data(), exact.size());
      found += static_cast<std::size_t>(static_cast<const char*>(at) - block.data());
    });
    benchmark::DoNotOptimize(found);
  }
  if (editor.params().cursorLine != kLargeText || editor.params().cursorCol != 41) {
    state.SkipWithError("the find did not land on the match");
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["find_ms"] = benchmark::Counter(ours * 1000 / rounds);
  state.counters["std_search_ms"] = benchmark::Counter(std_search * 1000 / rounds);
  state.counters["memmem_ms"] = benchmark::Counter(memmem_pass * 1000 / rounds);
  state.counters["ratio_std_search"] = benchmark::Counter(ours / std_search);
  state.counters["ratio_memmem"] = benchmark::Counter(ours / memmem_pass);
}
BENCHMARK(BM_FindOnTheLastLine)->UseManualTime()->Unit(benchmark::kMillisecond);

// Ctrl-Z and Ctrl-R in turn after `change` (made once, untimed) at line 1 of each array; the
// reported time is the large array's Ctrl-Z. `own_key` is the change's key, timed the same way
// (undone, untimed, between rounds) on the large array, or nothing.
void RunUndoRedo(benchmark::State& state, const std::function<void(RunningEditor&)>& change,
                 std::optional<Key> own_key) {
  RunningEditor small(kSmallText);
  RunningEditor large(kLargeText);
  const std::string first = large.lines()[1];
  change(small);
  change(large);
  const std::string changed = large.lines()[1];
  double undo[2] = {0, 0};
  double redo[2] = {0, 0};
  double key = 0;
  for (auto _ : state) {
    int which = 0;
    for (RunningEditor* editor : {&large, &small}) {
      const double undo_time = Timed([&] { editor->press(keys::kCtrlZ); });
      const double redo_time = Timed([&] { editor->press(keys::kCtrlR); });
      undo[which] += undo_time;
      redo[which] += redo_time;
      if (which == 0) {
        state.SetIterationTime(undo_time);
      }
      ++which;
    }
    if (own_key) {
      large.press(keys::kCtrlZ);
      key += Timed([&] { large.press(*own_key); });
    }
  }
  if (large.lines()[1] != changed || large.lines()[2] == first) {
    state.SkipWithError("undo and redo did not give the same text back each round");
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["large_undo_us"] = benchmark::Counter(undo[0] * 1e6 / rounds);
  state.counters["small_undo_us"] = benchmark::Counter(undo[1] * 1e6 / rounds);
  state.counters["undo_ratio"] = benchmark::Counter(undo[0] / undo[1]);
  state.counters["large_redo_us"] = benchmark::Counter(redo[0] * 1e6 / rounds);
  state.counters["small_redo_us"] = benchmark::Counter(redo[1] * 1e6 / rounds);
  state.counters["redo_ratio"] = benchmark::Counter(redo[0] / redo[1]);
  if (own_key) {
    state.counters["large_key_us"] = benchmark::Counter(key * 1e6 / rounds);
    state.counters["undo_to_key"] = benchmark::Counter(undo[0] / key);
  }
}

void BM_UndoRedoCtrlYAtLineOne(benchmark::State& state) {
  RunUndoRedo(
      state, [](RunningEditor& editor) { editor.press(keys::kCtrlY); }, keys::kCtrlY);
}
BENCHMARK(BM_UndoRedoCtrlYAtLineOne)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_UndoRedoTypingAtLineOne(benchmark::State& state) {
  RunUndoRedo(
      state,
      [](RunningEditor& editor) {
        editor.type("Forty characters typed in one run here. ");
        editor.press(keys::kHome);
      },
      std::nullopt);
}
BENCHMARK(BM_UndoRedoTypingAtLineOne)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 10,000 keys typed in one edit after the end of the large array's text, the history's bytes
// the counter. Argument 0: as an operator types product lines, in runs of 119 characters
// ended by Enter; argument 1: every typed key a step of its own (each followed by a Left,
// and End, Enter after 200 of them), the history's worst case for the keys typed.
void BM_HistoryOfTenThousandTypedKeys(benchmark::State& state) {
  const bool every_key_a_step = state.range(0) == 1;
  std::size_t bytes = 0;
  int steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RunningEditor editor(kLargeText - kSpareLines);
    editor.press(keys::kCtrlPgDn);
    editor.press(keys::kEnter);
    state.ResumeTiming();
    const std::string line = ProductLine(7) + ProductLine(8) + ProductLine(9);
    for (int k = 0; k < 10000; ++k) {
      const int run = every_key_a_step ? 200 : 119;
      editor.press(Key::Char(static_cast<std::uint8_t>(line[static_cast<std::size_t>(k % run)])));
      if (every_key_a_step) {
        editor.press(keys::kLeft);
      }
      if (k % run == run - 1) {
        editor.press(keys::kEnd);
        editor.press(keys::kEnter);
      }
    }
    bytes = editor.state().history.memory_bytes();
    steps = editor.state().history.steps();
  }
  state.counters["history_kb"] = benchmark::Counter(static_cast<double>(bytes) / 1024);
  state.counters["steps"] = benchmark::Counter(steps);
  if (bytes >= 1024 * 1024) {
    state.SkipWithError("the history passed 1 MB");
  }
}
BENCHMARK(BM_HistoryOfTenThousandTypedKeys)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
