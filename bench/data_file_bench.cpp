// The edit operation's load and save of a 32,767-line data file, and the recovery copy of its
// lines, each against its floor, all in the same run. The load is the read and scan into the line
// array and the editor's start (the window and status line drawn, headless); its floor reads the
// same file once, with one read() call of the size fstat gives into a buffer of that size. The save
// is the 79-character form and the replacement of the data file (temporary file, fsync, rename,
// directory sync); its floor writes as many bytes to a temporary file with write(), fsync, rename
// over the target and fsync of the directory. The time reported is the operation's; the counters
// give the floor's time and the ratio between the two.
//
// The operation and its floor take turns within each round, so that a slow moment of the disk
// falls on both alike. The files lie in a scratch directory under the system's temporary
// directory, removed when the run ends.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "bench_files.h"
#include "bench_timing.h"
#include "doorfiles/data_file_lines.h"
#include "doorfiles/data_file_text.h"
#include "doorfiles/recovery_copy.h"
#include "editor/editor_params.h"
#include "editor/editor_session.h"
#include "editor/text_buffer.h"
#include "harness/headless_display.h"
#include "platform/clock.h"
#include "platform/key.h"
#include "platform/machine.h"
#include "shell/session.h"
#include "support/direct_video.h"
#include "support/line_array.h"

namespace tovmu {
namespace {

using bench::Check;
using bench::ReadOnce;
using bench::ReplaceWith;

constexpr int kLines = 32767;
constexpr const char* kDataFile = "PRODUCTS.TXT";

// A product line of 60 to 79 characters, as typed data varies, ending in a non-blank.
std::string ProductLine(int k) {
  char line[128];
  std::snprintf(line, sizeof line, "%-20s%-9s MODEL-%05d  $%6d.%02d %-30s",
                k % 3 ? "MERIDIAN TOOLS" : "BAYSIDE AUDIO", "Widget", k % 100000, k % 10000,
                k % 100, "in stock, ships within the week");
  std::string text(line);
  text.resize(static_cast<std::size_t>(60 + k % 20));
  text.back() = '#';
  return text;
}

// A scratch directory, made the current one, holding the data file the operation edits.
class Workspace {
 public:
  Workspace() : scratch_("tovmu-data-bench") {
    std::ofstream data(kDataFile, std::ios::binary);
    for (int k = 1; k <= kLines; ++k) {
      data << ProductLine(k) << "\r\n";
    }
    data.close();
    Check(data.good(), "cannot write the data file");
  }

 private:
  bench::ScratchWorkspace scratch_;
};

Workspace& Scratch() {
  static Workspace workspace;
  return workspace;
}

// The headless machine and the edit operation's screen and console on it.
struct Door {
  HeadlessDisplay display;
  ManualClock clock;
  Machine machine{display, clock};
  Session session{machine};
  DirectVideo video{machine};
};

// The parameter record as the edit operation fills it before the editor's call.
EditorParams EditOperationParams() {
  EditorParams params;
  params.textAttr = 0x17;
  params.windowRows = 24;
  params.windowCols = 79;
  params.wrapMargin = 0;
  params.tabWidth = 4;
  params.frameFlag = 0;
  return params;
}

using bench::SecondsOf;
using bench::Timed;

std::size_t ReadWhole(const char* path, std::string& buffer) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  Check(fd >= 0, "open data file");
  std::size_t total = 0;
  ssize_t got;
  while ((got = ::read(fd, buffer.data(), buffer.size())) > 0) {
    total += static_cast<std::size_t>(got);
  }
  Check(got == 0, "read data file");
  ::close(fd);
  return total;
}

void Report(benchmark::State& state, double ours, double floor, const char* floor_name) {
  const double rounds = static_cast<double>(state.iterations());
  state.counters["ms"] = benchmark::Counter(ours * 1000 / rounds);
  state.counters[floor_name] = benchmark::Counter(floor * 1000 / rounds);
  state.counters["ratio"] = benchmark::Counter(ours / floor);
}

// Load: LoadDataFile and the editor's start on the loaded array, against one read of the file.
// `fresh`: the program's first edit, into an empty array (the last round's array is dropped
// outside the timing); otherwise an edit after another, into the array the previous one left.
// The counter own_pieces_ms is a second floor, one read of the file in the pieces the load
// itself reads in (kDataFilePieceSize).
void RunLoad(benchmark::State& state, bool fresh) {
  Scratch();
  Door door;
  LineArray lines;
  EditorParams params = EditOperationParams();
  std::string whole;
  benchmark::DoNotOptimize(ReadOnce(kDataFile, whole));  // the buffer sized outside the timing
  std::string piece_buffer(kDataFilePieceSize, '\0');
  double ours = 0;
  double floor = 0;
  double own_pieces = 0;
  for (auto _ : state) {
    std::optional<EditorSession> editor;
    double time = Timed([&] {
      LoadResult loaded = LoadDataFile(door.session.console.machine(), kDataFile, lines);
      Check(loaded.outcome == LoadOutcome::kLoaded, "the data file did not load");
      editor.emplace(door.video, door.session.console, lines, params, kDataFile);
      editor->start();
    });
    // The array stops at the editor's last line, so a file of that many lines has no spares.
    const int capacity = std::min(kLines + kSpareLines, kMaxEditorLine);
    Check(lines.capacity() == capacity && lines[kLines] == ProductLine(kLines) &&
              (capacity == kLines || lines[kLines + 1].empty()),
          "the data file loaded wrong");
    Check(!editor->step(keys::kEsc), "Esc did not end the editor");
    editor.reset();
    if (fresh) {
      lines = LineArray();
    }
    floor += Timed([&] { benchmark::DoNotOptimize(ReadOnce(kDataFile, whole)); });
    own_pieces += Timed([&] { benchmark::DoNotOptimize(ReadWhole(kDataFile, piece_buffer)); });
    ours += time;
    state.SetIterationTime(time);
  }
  Report(state, ours, floor, "one_read_ms");
  state.counters["own_pieces_ms"] = benchmark::Counter(own_pieces * 1000 / state.iterations());
  state.counters["own_pieces_ratio"] = benchmark::Counter(ours / own_pieces);
}

void BM_LoadFreshAgainstOneRead(benchmark::State& state) {
  RunLoad(state, true);
}
BENCHMARK(BM_LoadFreshAgainstOneRead)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_LoadAgainAgainstOneRead(benchmark::State& state) {
  RunLoad(state, false);
}
BENCHMARK(BM_LoadAgainAgainstOneRead)->UseManualTime()->Unit(benchmark::kMillisecond);

// Save: SavedFormChangesOf (the note's counts) and WriteDataFile on the array as the load left it,
// against writing the bytes the save writes with the same durability steps. Each round loads the
// data file again outside the timing and saves it under another name, so every round starts from
// the same lines.
void BM_SaveAgainstDurableWrite(benchmark::State& state) {
  Scratch();
  Door door;
  constexpr const char* kSavedFile = "SAVED.TXT";
  constexpr const char* kFloorFile = "FLOOR.TXT";
  LineArray lines;
  std::string saved_bytes;
  {
    Check(LoadDataFile(door.session.console.machine(), kDataFile, lines).outcome ==
              LoadOutcome::kLoaded,
          "load");
    Check(WriteDataFile(kSavedFile, lines).ok(), "save");
    std::ifstream in(kSavedFile, std::ios::binary);
    saved_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    Check(saved_bytes.size() == static_cast<std::size_t>(kLines) * (kSavedLineLength + 2),
          "the saved file has the wrong length");
  }
  double ours = 0;
  double floor = 0;
  for (auto _ : state) {
    Check(LoadDataFile(door.session.console.machine(), kDataFile, lines).outcome ==
              LoadOutcome::kLoaded,
          "load");
    double time = Timed([&] {
      benchmark::DoNotOptimize(SavedFormChangesOf(lines));
      Check(WriteDataFile(kSavedFile, lines).ok(), "save");
    });
    floor += Timed([&] { ReplaceWith(saved_bytes, kFloorFile); });
    ours += time;
    state.SetIterationTime(time);
  }
  Report(state, ours, floor, "durable_write_ms");
}
BENCHMARK(BM_SaveAgainstDurableWrite)->UseManualTime()->Unit(benchmark::kMillisecond);

// The recovery copy of the whole array while editing, every line changed (each with a string of
// its own, as after an edit of every line): WriteRecoveryCopy, against writing the copy's own
// bytes with the same durability steps. The copy is written between keys only, never while a
// key waits (editor/edit_keeping.h); this is what one such pause costs.
void BM_RecoveryCopyAgainstDurableWrite(benchmark::State& state) {
  Scratch();
  Door door;
  constexpr const char* kFloorFile = "FLOOR.COPY";
  LineArray lines;
  Check(LoadDataFile(door.session.console.machine(), kDataFile, lines).outcome ==
            LoadOutcome::kLoaded,
        "load");
  for (int k = 1; k <= kLines; ++k) {
    lines[k].back() = '%';
  }
  RecoveryOrigin origin;
  SetDirectoryOf(kDataFile, origin);
  origin.loaded = DataFileIdentity(kDataFile);
  Check(WriteRecoveryCopy(kDataFile, origin, lines, {}).ok(), "copy");
  const std::string copy_path = RecoveryCopyPathFor(kDataFile);
  std::string copy_bytes;
  {
    std::ifstream in(copy_path, std::ios::binary);
    copy_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    Check(copy_bytes.size() > static_cast<std::size_t>(kLines) * 60, "the copy is too short");
  }
  double ours = 0;
  double floor = 0;
  for (auto _ : state) {
    double time =
        Timed([&] { Check(WriteRecoveryCopy(kDataFile, origin, lines, {}).ok(), "copy"); });
    floor += Timed([&] { ReplaceWith(copy_bytes, kFloorFile); });
    ours += time;
    state.SetIterationTime(time);
  }
  Check(RemoveRecoveryCopy(kDataFile), "the copy was not there");
  Report(state, ours, floor, "durable_write_ms");
}
BENCHMARK(BM_RecoveryCopyAgainstDurableWrite)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tovmu
