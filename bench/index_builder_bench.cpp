// The index build of a 32,767-line data file against its floor, measured in the same run: the
// floor reads the same data file and writes as many bytes to three files with the same
// durability steps (fsync, rename, directory sync). The build should stay within twice the
// floor; the line counter it shows on every line is a store into screen memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "dbfiles/derived_files.h"
#include "dbfiles/index_builder.h"
#include "platform/clock.h"
#include "platform/headless_display.h"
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

void BM_BuildDerivedFiles(benchmark::State& state) {
  Scratch();
  HeadlessDisplay display;
  ManualClock clock;
  Machine machine(display, clock);
  Session session(machine);
  CatalogueEntry entry = ProductsEntry();
  for (auto _ : state) {
    if (write_derived_files(session, entry) != BuildOutcome::kBuilt) {
      state.SkipWithError("the build did not complete");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_BuildDerivedFiles)->Unit(benchmark::kMillisecond);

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

// The same data file read whole, and as many bytes as the build writes put into three files
// replaced the same way: written in large pieces, fsync, rename over the target, directory sync.
void BM_Floor(benchmark::State& state) {
  Scratch();
  DerivedFileNames names = DerivedFileNamesOf("PRODUCTS");
  std::array<std::string, 3> targets = {names.records, names.primary_index, names.secondary_index};
  std::array<std::size_t, 3> sizes{};
  {
    HeadlessDisplay display;
    ManualClock clock;
    Machine machine(display, clock);
    Session session(machine);
    Check(write_derived_files(session, ProductsEntry()) == BuildOutcome::kBuilt, "build");
    for (std::size_t i = 0; i < targets.size(); ++i) {
      sizes[i] = static_cast<std::size_t>(fs::file_size(targets[i]));
    }
  }
  const std::string piece(64 * 1024, ' ');
  std::string buffer(64 * 1024, '\0');
  for (auto _ : state) {
    int data = ::open("PRODUCTS.TXT", O_RDONLY | O_CLOEXEC);
    Check(data >= 0, "open data file");
    while (::read(data, buffer.data(), buffer.size()) > 0) {
      benchmark::DoNotOptimize(buffer.data());
    }
    ::close(data);
    for (std::size_t i = 0; i < targets.size(); ++i) {
      std::string temporary = targets[i] + ".floor";
      int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      Check(fd >= 0, "create");
      for (std::size_t left = sizes[i]; left > 0;) {
        std::size_t n = left < piece.size() ? left : piece.size();
        WriteAll(fd, piece.data(), n);
        left -= n;
      }
      Check(::fsync(fd) == 0, "fsync");
      ::close(fd);
      Check(::rename(temporary.c_str(), targets[i].c_str()) == 0, "rename");
      SyncDirectory();
    }
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tovmu
