// SortStrings on the lines of a full data file (32 767 lines and the edit operation's 100 empty
// spare lines) in several shapes, against std::sort of the same input in the same run. Each
// iteration sorts a fresh copy with both; the time reported is SortStrings', the counters give
// std::sort's time and the ratio between the two. The lines are strings (BM_SortStrings...), or
// the line array's elements as the edit operation sorts them after a load (BM_SortLines...):
// views of the one block the file was read into.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench_timing.h"
#include "support/line.h"
#include "support/string_array.h"

namespace {

constexpr int kDataLines = 32767;
constexpr int kSpareLines = 100;

// Product lines in fixed columns, as a data file holds them: manufacturer (20), item (30),
// price (10) and a short note, 79 characters in all. Lines of one manufacturer share their
// first 20 characters, so comparisons often look past the first field.
std::vector<std::string> DataFileLines() {
  const char* kMakers[] = {"ACME TOOLS", "BAYSIDE AUDIO", "CORTEX",  "DELTA MARINE",
                           "EAGLE",      "FAIRLANE",      "GRANITE", "HARBOR FREIGHT",
                           "IONIC",      "JUPITER",       "KESTREL", "LUMEN",
                           "MERIDIAN",   "NORTHWIND",     "OMEGA",   "PINNACLE"};
  const char* kThings[] = {"Widget", "Speaker", "Cable", "Pump", "Lamp", "Drill", "Filter"};
  std::mt19937 random(2024);
  std::vector<std::string> lines;
  lines.reserve(kDataLines + kSpareLines);
  for (int k = 0; k < kDataLines; ++k) {
    char line[128];
    std::snprintf(line, sizeof line, "%-20s%-9s %-5s-%05u %-9s$%8u.%02u  %-17s",
                  kMakers[random() % 16], kThings[random() % 7], "MODEL",
                  static_cast<unsigned>(random() % 100000), "STOCK",
                  static_cast<unsigned>(random() % 10000), static_cast<unsigned>(random() % 100),
                  random() % 2 ? "in stock" : "special order");
    lines.emplace_back(line, 79);
  }
  return lines;
}

enum Shape { kRandom, kSorted, kReversed, kIdentical };

std::vector<std::string> Input(Shape shape) {
  std::vector<std::string> lines = DataFileLines();
  switch (shape) {
    case kRandom:
      break;
    case kSorted:
      std::sort(lines.begin(), lines.end());
      break;
    case kReversed:
      std::sort(lines.begin(), lines.end(), std::greater<>());
      break;
    case kIdentical:
      std::fill(lines.begin(), lines.end(), lines.front());
      break;
  }
  lines.resize(lines.size() + kSpareLines);  // the spare lines come after the loaded ones
  return lines;
}

// The lines as a load leaves them: one block, and a view of each line's text in it.
class LoadedLines {
 public:
  explicit LoadedLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      block_ += line;
    }
    std::size_t at = 0;
    for (const std::string& line : lines) {
      texts_.emplace_back(block_.data() + at, line.size());
      at += line.size();
    }
  }
  std::vector<tovmu::Line> lines() const {
    std::vector<tovmu::Line> lines;
    lines.reserve(texts_.size());
    for (std::string_view text : texts_) {
      lines.push_back(tovmu::Line::ViewOf(text));
    }
    return lines;
  }

 private:
  std::string block_;
  std::vector<std::string_view> texts_;
};

using tovmu::bench::SecondsOf;

// Sorts a fresh copy, make_copy(), with SortStrings and another with std::sort, in turn, each
// timed; strings and lines alike compare as their texts.
template <typename MakeCopy>
void RunSort(benchmark::State& state, MakeCopy make_copy, int direction) {
  const auto ascending = [](const auto& a, const auto& b) {
    return std::string_view(a) < std::string_view(b);
  };
  const auto descending = [](const auto& a, const auto& b) {
    return std::string_view(a) > std::string_view(b);
  };
  double ours = 0;
  double floor = 0;
  for (auto _ : state) {
    auto lines = make_copy();
    auto start = std::chrono::steady_clock::now();
    tovmu::SortStrings(lines, 0, static_cast<int>(lines.size()), direction);
    auto middle = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(lines.data());

    auto copy = make_copy();
    auto floor_start = std::chrono::steady_clock::now();
    if (direction == 0) {
      std::sort(copy.begin(), copy.end(), ascending);
    } else {
      std::sort(copy.begin(), copy.end(), descending);
    }
    auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(copy.data());

    ours += SecondsOf(middle - start);
    floor += SecondsOf(end - floor_start);
    state.SetIterationTime(SecondsOf(middle - start));
  }
  state.counters["std_sort_ms"] = benchmark::Counter(floor * 1000 / state.iterations());
  state.counters["ratio"] = benchmark::Counter(ours / floor);
}

void BM_SortStringsAgainstStdSort(benchmark::State& state, Shape shape, int direction) {
  const std::vector<std::string> input = Input(shape);
  const auto copy = [&input] { return std::vector<std::string>(input); };
  RunSort(state, copy, direction);
}

void BM_SortLinesAgainstStdSort(benchmark::State& state, Shape shape, int direction) {
  const LoadedLines loaded(Input(shape));
  const auto copy = [&loaded] { return loaded.lines(); };
  RunSort(state, copy, direction);
}

#define TOVMU_SORT_BENCHMARK(name, shape, direction)                      \
  BENCHMARK_CAPTURE(BM_SortStringsAgainstStdSort, name, shape, direction) \
      ->UseManualTime()                                                   \
      ->Unit(benchmark::kMillisecond);                                    \
  BENCHMARK_CAPTURE(BM_SortLinesAgainstStdSort, name, shape, direction)   \
      ->UseManualTime()                                                   \
      ->Unit(benchmark::kMillisecond)

TOVMU_SORT_BENCHMARK(random, kRandom, 0);
TOVMU_SORT_BENCHMARK(sorted, kSorted, 0);
TOVMU_SORT_BENCHMARK(reverse_sorted, kReversed, 0);
TOVMU_SORT_BENCHMARK(identical, kIdentical, 0);
TOVMU_SORT_BENCHMARK(random_descending, kRandom, -1);
TOVMU_SORT_BENCHMARK(sorted_descending, kSorted, -1);
TOVMU_SORT_BENCHMARK(reverse_sorted_descending, kReversed, -1);
TOVMU_SORT_BENCHMARK(identical_descending, kIdentical, -1);

}  // namespace
