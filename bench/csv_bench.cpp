// The CSV export and import of a 32,767-line data file, each against its floor, in the same
// run. Both work in parts side by side, as many as the processors (up to 8), so the figures
// depend on how many of them are free at the time: the import reads the CSV in parts, the
// export makes the CSV of the lines in parts. The export reads the data file as the index build
// reads it, makes the CSV and writes it as a replacement file (temporary, fsync, rename, directory
// sync); its floor reads the data file once, with one read() call of its size, and writes the CSV's
// bytes with write(), fsync, rename and the directory's fsync. The import reads the CSV (libcsv),
// makes the data lines and writes the data file in the save form as the edit operation's save
// writes it; its floor reads the CSV once and writes the data file's bytes with the same durability
// steps. Neither counts what the batch run does around them (the configuration file, the locks, the
// rebuild of the set after an import), which the counter whole_run_ms gives: RunExport and
// RunImport as `tovmu --export` and `tovmu
// --import` run them, without the process's start.
//
// The operation and its floor take turns within each round, so that a slow moment of the disk
// falls on both alike. The files lie in a scratch directory under the system's temporary
// directory, removed when the run ends.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/batch_export.h"
#include "app/batch_import.h"
#include "app/command_line.h"
#include "bench_files.h"
#include "bench_timing.h"
#include "doorfiles/csv_export.h"
#include "doorfiles/csv_import.h"
#include "files/replacement_file.h"
#include "harness/configuration_fixture.h"

namespace tovmu {
namespace {

using bench::Check;
using bench::ReplaceWith;

constexpr int kLines = 32767;

// The whole file, in one read() call.
std::string ReadOnce(const char* path) {
  std::string buffer;
  bench::ReadOnce(path, buffer);
  return buffer;
}

// Five fields as a product list has them (maker, item, model, price, stock), code page 437
// letters now and then, a comma in some items; every line in the save form.
std::string ProductLine(int k) {
  char line[128];
  std::snprintf(line, sizeof line, "%-20s%-30s%-10s%9d.%02d%-8s",
                k % 3 ? "MERIDIAN TOOLS" : "B\x84YSIDE AUDIO",
                k % 5 ? "Widget, small" : "Gear assembly \x82tag\x8Are", std::to_string(k).c_str(),
                k % 10000, k % 100, k % 7 ? " in" : " out");
  std::string text(line);
  text.resize(79, ' ');
  return text;
}

testing::FixtureDatabase Products() {
  testing::FixtureDatabase database;
  database.name = "PRODUCTS";
  database.widths = {20, 30, 10, 12, 7};
  database.heading =
      "Maker               Item                          Model     Price       Stock";
  return database;
}

// A scratch directory, made the current one, holding the configuration and the data file.
class Workspace {
 public:
  Workspace() : scratch_("tovmu-csv-bench") {
    std::ofstream config("t.cfg", std::ios::binary);
    config << testing::ConfigurationText({Products()});
    std::ofstream data("PRODUCTS.TXT", std::ios::binary);
    for (int k = 1; k <= kLines; ++k) {
      data << ProductLine(k) << "\r\n";
    }
    data.close();
    config.close();
    Check(data.good() && config.good(), "cannot write the files");
  }

 private:
  bench::ScratchWorkspace scratch_;
};

Workspace& Scratch() {
  static Workspace workspace;
  return workspace;
}

using bench::Timed;

void Report(benchmark::State& state, double ours, double floor, double whole) {
  const double rounds = static_cast<double>(state.iterations());
  state.counters["ms"] = benchmark::Counter(ours * 1000 / rounds);
  state.counters["floor_ms"] = benchmark::Counter(floor * 1000 / rounds);
  state.counters["ratio"] = benchmark::Counter(ours / floor);
  state.counters["whole_run_ms"] = benchmark::Counter(whole * 1000 / rounds);
}

int RunQuietly(const std::vector<std::string>& words) {
  CommandLine command = ParseCommandLine(words);
  Check(command.mode == RunMode::kExport || command.mode == RunMode::kImport, "the words");
  std::ostringstream out, err;
  BatchStreams io{out, err, false};
  return command.mode == RunMode::kExport ? RunExport(command.csv, io)
                                          : RunImport(command.csv, io, -1);
}

const CsvColumns& Columns() {
  static const CsvColumns columns = [] {
    CatalogueEntry entry;
    entry.field_count = 5;
    entry.field_width = {20, 30, 10, 12, 7};
    entry.heading = Products().heading;
    return CsvColumnsOf(entry);
  }();
  return columns;
}

void BM_ExportAgainstReadAndDurableWrite(benchmark::State& state) {
  Scratch();
  double ours = 0, floor = 0, whole = 0;
  // The bytes the floor writes: the CSV the export makes, joined once before the rounds.
  const std::string csv = [] {
    DataLines lines;
    Check(ReadDataLines("PRODUCTS.TXT", lines).done(), "read");
    return ExportCsv(Columns(), lines, {}).text();
  }();
  for (auto _ : state) {
    double time = Timed([&] {
      DataLines lines;
      Check(ReadDataLines("PRODUCTS.TXT", lines).done(), "read");
      CsvExport exported = ExportCsv(Columns(), lines, {});
      ReplacementFile file;
      Check(file.create("OUT.CSV").ok(), "create the CSV");
      for (const std::string& piece : exported.pieces) {
        Check(file.write(piece).ok(), "write the CSV");
      }
      Check(file.install().ok(), "install the CSV");
    });
    floor += Timed([&] {
      benchmark::DoNotOptimize(ReadOnce("PRODUCTS.TXT"));
      ReplaceWith(csv, "FLOOR.CSV");
    });
    whole += Timed([] { Check(RunQuietly({"--export", "t.cfg", "1", "WHOLE.CSV"}) == 0, "run"); });
    ours += time;
    state.SetIterationTime(time);
  }
  Check(csv.size() > static_cast<std::size_t>(kLines) * 60, "the CSV is too short");
  Check(ReadOnce("OUT.CSV") == csv, "the CSV written is not the export's");
  Report(state, ours, floor, whole);
}
BENCHMARK(BM_ExportAgainstReadAndDurableWrite)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ImportAgainstReadAndDurableWrite(benchmark::State& state) {
  Scratch();
  Check(RunQuietly({"--export", "t.cfg", "1", "IN.CSV"}) == 0, "export");
  const std::string saved = ReadOnce("PRODUCTS.TXT");
  double ours = 0, floor = 0, whole = 0;
  for (auto _ : state) {
    double time = Timed([&] {
      const std::string csv = ReadOnce("IN.CSV");
      CsvImport imported = ImportCsv(Columns(), {}, csv);
      Check(imported.ok() && imported.line_count == kLines, "the import was refused");
      Check(WriteImportedLines("BACK.TXT", imported, false, {}).ok(), "save");
    });
    floor += Timed([&] {
      benchmark::DoNotOptimize(ReadOnce("IN.CSV"));
      ReplaceWith(saved, "FLOOR.TXT");
    });
    whole += Timed([] { Check(RunQuietly({"--import", "t.cfg", "1", "IN.CSV"}) == 0, "run"); });
    ours += time;
    state.SetIterationTime(time);
  }
  Check(ReadOnce("BACK.TXT") == saved, "the import did not give the data file back");
  Report(state, ours, floor, whole);
}
BENCHMARK(BM_ImportAgainstReadAndDurableWrite)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tovmu
