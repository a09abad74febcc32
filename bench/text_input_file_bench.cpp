// Reading a data file of the largest size an index can hold, line by line, against the floor
// of reading the same bytes with plain read() calls in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "files/text_input_file.h"

namespace {

constexpr int kLines = 32767;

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

void BM_PlainReadFloor(benchmark::State& state) {
  std::string buffer(64 * 1024, '\0');
  for (auto _ : state) {
    int fd = open(DataFile().c_str(), O_RDONLY);
    std::size_t total = 0;
    for (ssize_t got; (got = read(fd, buffer.data(), buffer.size())) > 0;) {
      total += static_cast<std::size_t>(got);
    }
    close(fd);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_PlainReadFloor);

void BM_ReadLines(benchmark::State& state) {
  std::string line;
  for (auto _ : state) {
    tovmu::TextInputFile file;
    if (!file.open(DataFile()).ok()) {
      state.SkipWithError("cannot open the data file");
      return;
    }
    std::size_t total = 0;
    while (!file.at_end()) {
      if (!file.read_line(line).ok()) {
        state.SkipWithError("read failed");
        return;
      }
      total += line.size();
    }
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(BM_ReadLines);

}  // namespace
