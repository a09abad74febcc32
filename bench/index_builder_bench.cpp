// The index build of a 32,767-line data file against its floor, measured in the same run: the
// floor reads the same data file and writes as many bytes to three files with the same
// durability steps (fsync of each file, rename, directory sync). The build and its floor take
// turns within each round, so that a slow moment of the disk or of the machine falls on both
// alike and their ratio does not drift. The time reported is the build's; the counters give
// the floor's time and the ratio between the two.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench_timing.h"
#include "doorfiles/derived_files.h"
#include "harness/headless_display.h"
#include "operations/index_builder.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "shell/session.h"

namespace tovmu {
namespace {

namespace fs = std::filesystem;

constexpr int kLines = kMaxDataLines;

CatalogueEntry ProductsEntry() {
  CatalogueEntry entry;
  entry.database_name = "PRODUCTS";
  entry.field_count = 3;
  entry.field_width = {20, 50, 9, 0, 0};
  entry.index_field_1 = 1;
  entry.index_field_2 = 2;
  return entry;
}

// A scratch directory holding a sorted data file of kLines product lines, runs of a few lines
// per manufacturer, line lengths varying as typed data does.
class Workspace {
 public:
  Workspace() {
    std::string pattern = (fs::temp_directory_path() / "tovmu-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot create a scratch directory");
    }
    path_ = pattern;
    fs::current_path(path_);
    std::ofstream data("PRODUCTS.TXT", std::ios::binary);
    for (int i = 0; i < kLines; ++i) {
      char line[96];
      int length = std::snprintf(line, sizeof line, "Maker %05d          item %06d %.*s", i / 7, i,
                                 20 + i % 30, "description of the product, with details");
      std::string text(line, static_cast<std::size_t>(length));
      text.resize(70, ' ');
      text += (i % 5 == 0) ? "" : " $ 12.50";
      data << text << "\r\n";
    }
  }
  ~Workspace() {
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(path_, ignored);
  }

 private:
  fs::path path_;
};

Workspace& Scratch() {
  static Workspace workspace;
  return workspace;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    throw std::runtime_error(what);
  }
}

void WriteAll(int fd, const char* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    Check(n > 0, "write");
    done += static_cast<std::size_t>(n);
  }
}

void SyncDirectory() {
  int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  Check(fd >= 0, "open directory");
  ::fsync(fd);
  ::close(fd);
}

using bench::SecondsOf;
using bench::Timed;

// The floor: the same data file read whole, and as many bytes as the build writes put into
// three files replaced the same way: written in large pieces, fsync, rename over the target,
// directory sync.
class Floor {
 public:
  explicit Floor(const std::array<std::size_t, 3>& sizes) : sizes_(sizes) {
    DerivedFileNames names = DerivedFileNamesOf("PRODUCTS");
    targets_ = {names.records, names.primary_index, names.secondary_index};
  }

  void run() {
    int data = ::open("PRODUCTS.TXT", O_RDONLY | O_CLOEXEC);
    Check(data >= 0, "open data file");
    while (::read(data, buffer_.data(), buffer_.size()) > 0) {
      benchmark::DoNotOptimize(buffer_.data());
    }
    ::close(data);
    for (std::size_t i = 0; i < targets_.size(); ++i) {
      std::string temporary = targets_[i] + ".floor";
      int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      Check(fd >= 0, "create");
      for (std::size_t left = sizes_[i]; left > 0;) {
        std::size_t n = left < piece_.size() ? left : piece_.size();
        WriteAll(fd, piece_.data(), n);
        left -= n;
      }
      Check(::fsync(fd) == 0, "fsync");
      ::close(fd);
      Check(::rename(temporary.c_str(), targets_[i].c_str()) == 0, "rename");
      SyncDirectory();
    }
  }

 private:
  std::array<std::size_t, 3> sizes_;
  std::array<std::string, 3> targets_;
  const std::string piece_ = std::string(64 * 1024, ' ');
  std::string buffer_ = std::string(64 * 1024, '\0');
};

void BM_BuildAgainstDurableFloor(benchmark::State& state) {
  Scratch();
  HeadlessDisplay display;
  ManualClock clock;
  Machine machine(display, clock);
  Session session(machine);
  CatalogueEntry entry = ProductsEntry();
  Check(write_derived_files(session, entry) == BuildOutcome::kBuilt, "build");
  DerivedFileNames names = DerivedFileNamesOf("PRODUCTS");
  Floor floor({static_cast<std::size_t>(fs::file_size(names.records)),
               static_cast<std::size_t>(fs::file_size(names.primary_index)),
               static_cast<std::size_t>(fs::file_size(names.secondary_index))});
  double ours = 0;
  double floor_time = 0;
  for (auto _ : state) {
    bool built = false;
    double time =
        Timed([&] { built = write_derived_files(session, entry) == BuildOutcome::kBuilt; });
    if (!built) {
      state.SkipWithError("the build did not complete");
      return;
    }
    floor_time += Timed([&] { floor.run(); });
    ours += time;
    state.SetIterationTime(time);
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["floor_ms"] = benchmark::Counter(floor_time * 1000 / rounds);
  state.counters["ratio"] = benchmark::Counter(ours / floor_time);
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_BuildAgainstDurableFloor)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tovmu
