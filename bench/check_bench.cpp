// --check of ten databases against its floor, measured in the same run, for databases of
// 32,767 lines each (the most a data file holds) and of 30 (as small as the examples' are):
// the floor reads every data file and every derived file once, in the check's pieces, and does
// nothing with the bytes. The check runs on one thread and on as many as it takes by itself;
// its floor reads on as many threads, each taking the databases in turn as the check's workers
// do, so that the parallel check is compared with a parallel read. Check and floor take turns
// within each round, with the files in the page cache, as a monitoring job's repeated checks
// find them. The time reported is the check's; the counters give the floor's and the ratio.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/batch_check.h"
#include "app/batch_reindex.h"
#include "bench_timing.h"
#include "catalogue/configuration_file.h"
#include "doorfiles/derived_files.h"

namespace tovmu {
namespace {

namespace fs = std::filesystem;

constexpr int kDatabases = 10;
constexpr int kLines = kMaxDataLines;
constexpr int kSmallLines = 30;
constexpr int kFilesPerDatabase = 4;            // the data file and its three derived files
constexpr std::size_t kPieceBytes = 64 * 1024;  // the check's reads

void Check(bool ok, const char* what) {
  if (!ok) {
    throw std::runtime_error(what);
  }
}

// A scratch directory with the configuration file, ten sorted data files of `lines` product
// lines (runs of a few lines per manufacturer, lengths varying as typed data does) and their
// derived files, built by --reindex.
class Workspace {
 public:
  explicit Workspace(int lines) {
    std::string pattern = (fs::temp_directory_path() / "tovmu-check-bench-XXXXXX").string();
    Check(::mkdtemp(pattern.data()) != nullptr, "cannot create a scratch directory");
    path_ = pattern;
    fs::current_path(path_);
    Catalogue catalogue;
    catalogue.database_count = kDatabases;
    catalogue.settings.item_1 = "Item one";
    catalogue.settings.item_2 = "Item two";
    for (int d = 0; d < kDatabases; ++d) {
      CatalogueEntry& entry = catalogue.entry(d + 1);
      entry.database_name = "PROD" + std::to_string(d);
      entry.field_count = 3;
      entry.field_width = {20, 50, 9, 0, 0};
      entry.index_field_1 = 1;
      entry.index_name_1 = "Manufacturer";
      entry.index_field_2 = 2;
      entry.index_name_2 = "Item";
      WriteData(DataFileName(entry.database_name), d, lines);
      DerivedFileNames names = DerivedFileNamesOf(entry.database_name);
      files_.push_back(DataFileName(entry.database_name));
      files_.push_back(names.records);
      files_.push_back(names.primary_index);
      files_.push_back(names.secondary_index);
    }
    Check(write_configuration("t.cfg", catalogue).ok(), "cannot write the configuration file");
    std::ostringstream out, err;
    Check(RunReindex("t.cfg", {}, BatchStreams{out, err, false}) == exit_status::kSuccess,
          "the reindex failed");
  }
  ~Workspace() {
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(path_, ignored);
  }

  const std::vector<std::string>& files() const { return files_; }
  const fs::path& path() const { return path_; }

 private:
  static void WriteData(const std::string& name, int seed, int lines) {
    std::ofstream data(name, std::ios::binary);
    for (int i = 0; i < lines; ++i) {
      char line[96];
      int length =
          std::snprintf(line, sizeof line, "Maker %05d          item %06d %.*s", (i + seed) / 7, i,
                        20 + i % 30, "description of the product, with details");
      std::string text(line, static_cast<std::size_t>(length));
      text.resize(70, ' ');
      text += (i % 5 == 0) ? "" : " $ 12.50";
      data << text << "\r\n";
    }
  }

  fs::path path_;
  std::vector<std::string> files_;
};

// The workspace of databases of `lines` lines, made once; the current directory is left in it.
Workspace& Scratch(int lines) {
  static Workspace full(kLines);
  static Workspace small(kSmallLines);
  Workspace& workspace = lines == kLines ? full : small;
  fs::current_path(workspace.path());
  return workspace;
}

using bench::SecondsOf;
using bench::Timed;

// The threads --check runs with `asked` workers: one per database at most, and for 0 as many
// as the machine has processors.
int CheckThreads(int asked) {
  if (asked > 0) {
    return std::min(asked, kDatabases);
  }
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kDatabases);
}

// The floor: the four files of every database read once on `threads` threads started for the
// round, each taking the next database not yet taken, in pieces as large as the check's.
void ReadAllFiles(const std::vector<std::string>& files, int threads) {
  std::atomic<int> next{0};
  auto work = [&] {
    std::string buffer(kPieceBytes, '\0');
    for (int d = next++; d < kDatabases; d = next++) {
      for (int f = 0; f < kFilesPerDatabase; ++f) {
        const std::string& name =
            files[static_cast<std::size_t>(d) * kFilesPerDatabase + static_cast<std::size_t>(f)];
        int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
        Check(fd >= 0, "open");
        while (::read(fd, buffer.data(), buffer.size()) > 0) {
          benchmark::DoNotOptimize(buffer.data());
        }
        ::close(fd);
      }
    }
  };
  std::vector<std::jthread> workers;
  for (int t = 1; t < threads; ++t) {
    workers.emplace_back(work);
  }
  work();
}

// Arguments: the number of databases checked at a time (1 is the check on one thread, 0 as
// many as the machine's processors allow, what --check does), and the lines of each database.
// Wall-clock time, since the work of the worker threads is not the main thread's CPU time.
void BM_CheckAgainstReadingEveryFile(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(1));
  const std::vector<std::string>& files = Scratch(lines).files();
  const int workers = static_cast<int>(state.range(0));
  const int threads = CheckThreads(workers);
  double ours = 0;
  double floor = 0;
  for (auto _ : state) {
    int status = 0;
    double time = Timed([&] {
      std::ostringstream out, err;
      status = RunCheck("t.cfg", BatchStreams{out, err, false}, {}, workers);
    });
    if (status != exit_status::kSuccess) {
      state.SkipWithError("the check did not find every database up to date");
      return;
    }
    floor += Timed([&] { ReadAllFiles(files, threads); });
    ours += time;
    state.SetIterationTime(time);
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["threads"] = benchmark::Counter(threads);
  state.counters["floor_ms"] = benchmark::Counter(floor * 1000 / rounds);
  state.counters["ratio"] = benchmark::Counter(ours / floor);
  state.SetItemsProcessed(state.iterations() * kDatabases * lines);
}
BENCHMARK(BM_CheckAgainstReadingEveryFile)
    ->Args({1, kLines})
    ->Args({0, kLines})
    ->Args({1, kSmallLines})
    ->Args({0, kSmallLines})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tovmu
