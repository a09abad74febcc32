// CountLines on a data file of 32 767 CR LF lines against a plain read of the same file in
// pieces of the same length, in the same run: the time reported is CountLines', the counters
// give the plain read's time and the ratio between the two. The pieces are the edit
// operation's (kCountPieceLength); a second pair counts in the PC's 4 KiB pieces.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_timing.h"
#include "files/line_count.h"

namespace {

constexpr int kLines = 32767;
constexpr std::size_t kPcBufferLength = 4096;

// A scratch data file that is removed when the benchmark ends.
class DataFile {
 public:
  DataFile() {
    char pattern[] = "/tmp/tovmu-count-lines-XXXXXX";
    int fd = ::mkstemp(pattern);
    if (fd < 0) {
      std::perror("mkstemp");
      std::exit(1);
    }
    ::close(fd);
    path_ = pattern;
    std::ofstream out(path_, std::ios::binary);
    for (int k = 0; k < kLines; ++k) {
      char line[96];
      std::snprintf(line, sizeof line, "%-20s%-30s$%8d.%02d%-17s\r\n", "MERIDIAN", "Widget model",
                    k % 10000, k % 100, "in stock");
      out << line;
    }
  }
  ~DataFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The floor: the same file read through the same calls in the same pieces, bytes not looked at.
std::size_t PlainRead(const std::string& path, std::string& buffer) {
  int fd = ::open(path.c_str(), O_RDONLY);
  std::size_t total = 0;
  ssize_t got;
  while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
    total += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return total;
}

using tovmu::bench::SecondsOf;

void BM_CountLinesAgainstPlainRead(benchmark::State& state) {
  DataFile file;
  std::string buffer(static_cast<std::size_t>(state.range(0)), ' ');
  if (tovmu::CountLines(file.path(), buffer) != kLines) {
    state.SkipWithError("wrong line count");
    return;
  }
  double ours = 0;
  double floor = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(tovmu::CountLines(file.path(), buffer));
    auto middle = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(PlainRead(file.path(), buffer));
    auto end = std::chrono::steady_clock::now();
    ours += SecondsOf(middle - start);
    floor += SecondsOf(end - middle);
    state.SetIterationTime(SecondsOf(middle - start));
  }
  state.counters["plain_read_ms"] = benchmark::Counter(floor * 1000 / state.iterations());
  state.counters["ratio"] = benchmark::Counter(ours / floor);
}

BENCHMARK(BM_CountLinesAgainstPlainRead)
    ->Arg(static_cast<std::int64_t>(tovmu::kCountPieceLength))
    ->Arg(kPcBufferLength)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
