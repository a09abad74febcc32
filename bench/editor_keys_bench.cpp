// The editor's keys on a small and a large line array in the same run: a fixed mix of typing,
// cursor moves, scrolling by line, by column and by page on the edit operation's array for a
// short file (24 lines and its 100 spare lines: 124) and for the largest one whose lines the
// editor's 16-bit fields can all name (32 767 lines and 100 spare: 32 867). The mix's time is
// the large array's; the small array's time is the floor, and the ratio between the two shows
// whether a key's cost depends on the size of the file (it must not). Beside it, the keys that
// move every line after the cursor, Ctrl-Y, Ctrl-N, a Backspace join and a Ctrl-U of twenty
// lines, at the top of the large array, each against the same key on the small one.
//
// The editor runs headless, keys fed one at a time as the operator would press them; the clock
// is the manual one, so Ctrl-Y's wait for the next tick costs nothing here.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/key.h"
#include "running_editor.h"

namespace {

using tovmu::Key;
using tovmu::bench::ProductLine;
using tovmu::bench::RunningEditor;
using tovmu::bench::Timed;
namespace keys = tovmu::keys;

constexpr int kSmallText = 24;
constexpr int kLargeText = 32767;

void Repeat(std::vector<Key>& keys, Key key, int times) {
  keys.insert(keys.end(), static_cast<std::size_t>(times), key);
}

// Typing and taking it back, moves by line past the window's bottom and back, by column past
// column 80 and back, by page and back, line ends and words, and back to the start: the editor
// ends each round where it began, so every round does the same work.
std::vector<Key> KeyMix() {
  std::vector<Key> mix;
  for (char c : std::string("Quick brown fox ")) {
    mix.push_back(Key::Char(static_cast<std::uint8_t>(c)));
  }
  Repeat(mix, keys::kBackspace, 16);
  Repeat(mix, keys::kDown, 30);
  Repeat(mix, keys::kUp, 30);
  Repeat(mix, keys::kRight, 100);
  Repeat(mix, keys::kLeft, 100);
  Repeat(mix, keys::kPgDn, 3);
  Repeat(mix, keys::kPgUp, 3);
  mix.push_back(keys::kEnd);
  mix.push_back(keys::kHome);
  Repeat(mix, tovmu::keys::kCtrlRight, 4);
  mix.push_back(tovmu::keys::kCtrlPgUp);
  return mix;
}

void BM_KeyMixLargeAgainstSmall(benchmark::State& state) {
  RunningEditor small(kSmallText);
  RunningEditor large(kLargeText);
  const std::vector<Key> mix = KeyMix();
  double large_total = 0;
  double small_total = 0;
  for (auto _ : state) {
    double large_time = Timed([&] { large.press(mix); });
    small_total += Timed([&] { small.press(mix); });
    large_total += large_time;
    state.SetIterationTime(large_time);
  }
  const double keys_pressed = static_cast<double>(state.iterations()) * mix.size();
  state.counters["large_us_per_key"] = benchmark::Counter(large_total * 1e6 / keys_pressed);
  state.counters["small_us_per_key"] = benchmark::Counter(small_total * 1e6 / keys_pressed);
  state.counters["ratio"] = benchmark::Counter(large_total / small_total);
}
BENCHMARK(BM_KeyMixLargeAgainstSmall)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One timed key at the top of each array, and the untimed keys that put the text back, so
// that every round starts from the same text. The time reported is the large array's key.
struct LineKey {
  std::vector<Key> before;  // untimed: the cursor to its place
  Key key;                  // timed
  std::vector<Key> after;   // untimed: the text as it was
};

void RunLineKey(benchmark::State& state, const LineKey& line_key) {
  RunningEditor small(kSmallText);
  RunningEditor large(kLargeText);
  const std::string first = large.lines()[1];
  double large_total = 0;
  double small_total = 0;
  for (auto _ : state) {
    for (RunningEditor* editor : {&large, &small}) {
      editor->press(line_key.before);
      double time = Timed([&] { editor->press(line_key.key); });
      editor->press(line_key.after);
      (editor == &large ? large_total : small_total) += time;
      if (editor == &large) {
        state.SetIterationTime(time);
      }
    }
  }
  if (large.lines()[1] != first || large.lines()[2] != ProductLine(2)) {
    state.SkipWithError("the text did not come back between rounds");
  }
  state.counters["small_us"] = benchmark::Counter(small_total * 1e6 / state.iterations());
  state.counters["large_us"] = benchmark::Counter(large_total * 1e6 / state.iterations());
}

// Line 1 typed back in after an empty line was put in its place.
std::vector<Key> RetypeFirstLine() {
  std::vector<Key> keys;
  for (char c : ProductLine(1)) {
    keys.push_back(Key::Char(static_cast<std::uint8_t>(c)));
  }
  keys.push_back(tovmu::keys::kCtrlPgUp);
  return keys;
}

// Ctrl-Y on line 1; Ctrl-N and the line typed back put it back.
void BM_CtrlYAtLineOne(benchmark::State& state) {
  std::vector<Key> after{tovmu::keys::kCtrlN};
  for (Key key : RetypeFirstLine()) {
    after.push_back(key);
  }
  RunLineKey(state, {{}, tovmu::keys::kCtrlY, after});
}
BENCHMARK(BM_CtrlYAtLineOne)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Ctrl-N on line 1, with a line to spare: the large array's text fills every line the editor
// reaches, so Ctrl-Y makes room first; the line typed back puts the text back.
void BM_CtrlNAtLineOne(benchmark::State& state) {
  RunLineKey(state, {{tovmu::keys::kCtrlY}, tovmu::keys::kCtrlN, RetypeFirstLine()});
}
BENCHMARK(BM_CtrlNAtLineOne)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Backspace at column 1 of line 2 joins it to line 1; Enter at the join splits it again.
void BM_BackspaceJoinAtLineOne(benchmark::State& state) {
  RunLineKey(state, {{keys::kDown}, keys::kBackspace, {keys::kEnter, keys::kUp}});
}
BENCHMARK(BM_BackspaceJoinAtLineOne)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Ctrl-U of twenty lines at line 1: twenty Ctrl-Y there first cut them into the clipboard (and
// make room), and the Ctrl-U puts them back where they were. The lines below move once for all
// twenty, so on the large array it costs about what one Ctrl-N does there, not twenty times it.
void BM_CtrlUOfTwentyLinesAtLineOne(benchmark::State& state) {
  LineKey line_key{{}, tovmu::keys::kCtrlU, {tovmu::keys::kCtrlPgUp}};
  Repeat(line_key.before, tovmu::keys::kCtrlY, 20);
  RunLineKey(state, line_key);
}
BENCHMARK(BM_CtrlUOfTwentyLinesAtLineOne)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
