// The text input's reading of a data file of the largest size an index can hold, line by line,
// against its floor in the same run: the same file opened and read to its end with plain
// read() calls in pieces of the text input's own size (64 KiB), bytes not looked at. Each round
// reads the file both ways in turn, so that a slow moment of the machine falls on both alike.
// Two ways of taking the lines: read_line (a copy of each line, as the configuration's reader
// takes them) and the record pass's own, take_whole_lines and read_line_view for a line that
// runs into the next piece (views, no copy). The time reported is the text input's; the
// counters give the floor's time and the ratio between the two.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "bench_timing.h"
#include "files/text_input_file.h"

namespace {

constexpr int kLines = 32767;
constexpr std::size_t kPieceBytes = 64 * 1024;  // the text input's pieces

// A data file of 79-character lines with CR LF ends, removed when the run ends.
const std::string& DataFile() {
  static const std::string path = [] {
    std::string pattern = "/tmp/tovmu-bench-XXXXXX";
    int fd = mkstemp(pattern.data());
    std::string line(79, 'x');
    line += "\r\n";
    std::string bytes;
    for (int i = 0; i < kLines; ++i) {
      line[0] = static_cast<char>('A' + i % 26);
      bytes += line;
    }
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      std::perror("bench data file");
      std::exit(1);
    }
    close(fd);
    static std::string removed_at_exit;
    removed_at_exit = pattern;
    std::atexit([] { unlink(removed_at_exit.c_str()); });
    return pattern;
  }();
  return path;
}

// The floor: the file's bytes through read() in the text input's pieces; how many.
std::size_t PlainRead(std::string& buffer) {
  int fd = open(DataFile().c_str(), O_RDONLY | O_CLOEXEC);
  std::size_t total = 0;
  for (ssize_t got; (got = read(fd, buffer.data(), buffer.size())) > 0;) {
    total += static_cast<std::size_t>(got);
  }
  close(fd);
  return total;
}

// Every line through read_line; the characters read, or -1 on a failure.
long ReadLines(std::string& line) {
  tovmu::TextInputFile file;
  if (!file.open(DataFile()).ok()) {
    return -1;
  }
  long total = 0;
  while (!file.at_end()) {
    if (!file.read_line(line).ok()) {
      return -1;
    }
    total += static_cast<long>(line.size());
  }
  return total;
}

// Every line as the record pass takes them: the whole lines of each piece in batches, a line
// that runs into the next piece through read_line_view. The characters read, or -1.
long ViewLines() {
  tovmu::TextInputFile file;
  if (!file.open(DataFile()).ok()) {
    return -1;
  }
  std::array<std::string_view, 256> batch;
  long total = 0;
  for (;;) {
    std::size_t taken = file.take_whole_lines(batch);
    if (taken == 0) {
      if (file.at_end()) {
        return total;
      }
      std::string_view line;
      if (!file.read_line_view(line).ok()) {
        return -1;
      }
      total += static_cast<long>(line.size());
    }
    for (std::size_t i = 0; i < taken; ++i) {
      total += static_cast<long>(batch[i].size());
    }
  }
}

using tovmu::bench::Timed;

// `way` reads the file once, giving the characters of its lines (-1 on a failure); the floor
// takes its turn after it in every round.
template <typename Way>
void AgainstPlainRead(benchmark::State& state, Way way) {
  constexpr long kCharacters = 79L * kLines;
  std::string buffer(kPieceBytes, '\0');
  double ours = 0;
  double floor = 0;
  for (auto _ : state) {
    long characters = 0;
    double time = Timed([&] { characters = way(); });
    if (characters != kCharacters) {
      state.SkipWithError("the lines read are not the file's");
      return;
    }
    std::size_t bytes = 0;
    floor += Timed([&] { bytes = PlainRead(buffer); });
    benchmark::DoNotOptimize(bytes);
    ours += time;
    state.SetIterationTime(time);
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["floor_ms"] = benchmark::Counter(floor * 1000 / rounds);
  state.counters["ratio"] = benchmark::Counter(ours / floor);
}

void BM_ReadLinesAgainstPlainRead(benchmark::State& state) {
  std::string line;
  AgainstPlainRead(state, [&line] { return ReadLines(line); });
}
BENCHMARK(BM_ReadLinesAgainstPlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PassLinesAgainstPlainRead(benchmark::State& state) {
  AgainstPlainRead(state, ViewLines);
}
BENCHMARK(BM_PassLinesAgainstPlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
