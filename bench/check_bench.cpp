// --check of ten databases of 32,767 lines each against its floor, measured in the same run:
// the floor reads every data file and every derived file once, in large pieces, and does
// nothing with the bytes. The check should stay within twice the floor. Both run with the files
// in the page cache, as a monitoring job's repeated checks find them. The check is measured on
// one thread too, to show what the record maker costs per line apart from the parallelism.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/batch_check.h"
#include "app/batch_reindex.h"
#include "catalogue/configuration_file.h"
#include "dbfiles/derived_files.h"

namespace tovmu {
namespace {

namespace fs = std::filesystem;

constexpr int kDatabases = 10;
constexpr int kLines = kMaxDataLines;

void Check(bool ok, const char* what) {
  if (!ok) {
    throw std::runtime_error(what);
  }
}

// A scratch directory with the configuration file, ten sorted data files of kLines product
// lines (runs of a few lines per manufacturer, lengths varying as typed data does) and their
// derived files, built by --reindex.
class Workspace {
 public:
  Workspace() {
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
      WriteData(DataFileName(entry.database_name), d);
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

 private:
  static void WriteData(const std::string& name, int seed) {
    std::ofstream data(name, std::ios::binary);
    for (int i = 0; i < kLines; ++i) {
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

Workspace& Scratch() {
  static Workspace workspace;
  return workspace;
}

// Argument: the number of databases checked at a time; 1 is the check on one thread, 0 as many
// as the machine's processors allow (what --check does). Wall-clock time, since the work of the
// worker threads is not the main thread's CPU time.
void BM_CheckTenDatabases(benchmark::State& state) {
  Scratch();
  const int workers = static_cast<int>(state.range(0));
  for (auto _ : state) {
    std::ostringstream out, err;
    if (RunCheck("t.cfg", BatchStreams{out, err, false}, workers) != exit_status::kSuccess) {
      state.SkipWithError("the check did not find every database up to date");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kDatabases * kLines);
}
BENCHMARK(BM_CheckTenDatabases)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

// Every data file and derived file read once, in pieces as large as the check's.
void BM_Floor(benchmark::State& state) {
  const std::vector<std::string>& files = Scratch().files();
  std::string buffer(64 * 1024, '\0');
  for (auto _ : state) {
    for (const std::string& name : files) {
      int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
      Check(fd >= 0, "open");
      while (::read(fd, buffer.data(), buffer.size()) > 0) {
        benchmark::DoNotOptimize(buffer.data());
      }
      ::close(fd);
    }
  }
  state.SetItemsProcessed(state.iterations() * kDatabases * kLines);
}
BENCHMARK(BM_Floor)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tovmu
