// Feeds arbitrary bytes to the editor's load of a data file, and holds it to the text input and
// to a byte model of the line rule (CR LF, a lone CR and a lone LF each end a line, a last line
// without a line end counts, Ctrl-Z ends the text). The first byte chooses where the fuzzed
// bytes lie in the file: at its start, or across the text input's 64 KiB piece boundary or the
// load's 256 KiB one (kBoundaries), after a filler up to there, and what the filler is (data
// lines, a long line, or both); the second how many fuzzed bytes come before the boundary; the
// third how many lines the load keeps in place. Each scan width the processor has loads the
// file, each into the block the one before it left; then the edit operation's load, its save,
// and the load of what it saved, which must be the saved form of every line the save writes.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doorfiles/data_file_lines.h"
#include "doorfiles/data_file_text.h"
#include "files/line_end_scan.h"
#include "files/text_input_file.h"
#include "fuzzed_data_file.h"
#include "harness/headless_display.h"
#include "padded_input.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "support/line_array.h"

namespace {

void Require(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "data file load fuzz: %s\n", what);
    std::abort();
  }
}

// Where the fuzzed bytes go, by the first byte: mostly at the start, where an input costs least;
// one in eight across each boundary, whose inputs cost the reads of 64 or 256 KiB.
constexpr std::array<std::size_t, 8> kBoundaries = {0, 0, 0,         0,
                                                    0, 0, 64 * 1024, tovmu::kDataFilePieceSize};
// The data lines before the fuzzed bytes: this many D's and CR LF.
constexpr std::size_t kFillerText = 79;
constexpr std::size_t kNearFiller = 8 * 1024;
constexpr std::array<int, 6> kLinesInPlace = {0, 1, 2, 5, 100, tovmu::kMaxEditorLine};

// The lines of `bytes` under the rule above, appended to `lines`, from `from` on (where a line
// begins); `too_long` when one is longer than the loads take.
void ModelLines(std::string_view bytes, std::size_t from, std::vector<std::string_view>& lines,
                bool& too_long) {
  too_long = false;
  std::size_t start = from;
  std::size_t at = from;
  for (; at < bytes.size() && bytes[at] != tovmu::kEndOfFileMark; ++at) {
    if (bytes[at] == '\r' || bytes[at] == '\n') {
      lines.push_back(bytes.substr(start, at - start));
      if (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n') {
        ++at;
      }
      start = at + 1;
    }
  }
  if (at > start) {
    lines.push_back(bytes.substr(start, at - start));
  }
  for (std::string_view line : lines) {
    too_long = too_long || line.size() > tovmu::kMaxLineBytes;
  }
}

const std::string& ReadFile(const std::string& path) {
  static std::string bytes;  // kept from input to input, as is its storage
  bytes.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  Require(fd >= 0, "cannot read the saved file");
  char buffer[64 * 1024];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

// The folder for the data file and its saved copy, removed when the run ends.
// (Never destroyed: the removal at exit runs after the static objects are gone.)
const std::string& Folder() {
  static const std::string& folder = *[] {
    auto* pattern =
        new std::string(std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : P_tmpdir) +
                        "/tovmu-load-XXXXXX");
    Require(::mkdtemp(pattern->data()) != nullptr, "no scratch folder");
    std::atexit([] {
      ::unlink((Folder() + "/DATA.TXT").c_str());
      ::unlink((Folder() + "/SAVED.TXT").c_str());
      ::rmdir(Folder().c_str());
    });
    return pattern;
  }();
  return folder;
}

// The save's model: a line is written as its first kSavedLineLength bytes, padded with blanks,
// a CR, LF or end-of-file mark among them a blank, then CR LF; unless its first ten are all
// blanks, when it is left out.
void AppendSavedForm(std::string_view line, std::string& saved) {
  const std::size_t start = saved.size();
  for (std::size_t k = 0; k < static_cast<std::size_t>(tovmu::kSavedLineLength); ++k) {
    char c = k < line.size() ? line[k] : ' ';
    saved += c == '\r' || c == '\n' || c == tovmu::kEndOfFileMark ? ' ' : c;
  }
  if (saved.find_first_not_of(' ', start) >= start + 10) {
    saved.resize(start);
    return;
  }
  saved += "\r\n";
}

void CheckTextInput(const std::string& path, const std::vector<std::string_view>& model) {
  tovmu::TextInputFile input;
  Require(input.open(path).ok(), "the text input cannot open the file");
  std::string line;
  for (std::string_view expected : model) {
    Require(!input.at_end() && input.read_line(line).ok() && line == expected,
            "the text input reads another line");
  }
  Require(input.at_end(), "the text input reads more lines");
}

// What the last width leaves goes on to the edit's load, which reads into it again.
tovmu::LineStore CheckLoadAtEachWidth(const std::string& path, std::string_view bytes,
                                      const std::vector<std::string_view>& model, int in_place) {
  tovmu::LineStore reuse;
  for (tovmu::ScanWidth width : tovmu::AvailableScanWidths()) {
    tovmu::DataFileText text(in_place, std::move(reuse), width);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    Require(fd >= 0, "cannot open the data file");
    tovmu::FileStatus read = text.read(fd, bytes.size(), path, [] {});
    ::close(fd);
    Require(read.ok(), "a scan width cannot load the file");
    Require(text.line_count() == static_cast<std::int64_t>(model.size()),
            "a scan width counts other lines");
    std::string past;
    for (std::size_t k = 0; k < model.size(); ++k) {
      if (k < static_cast<std::size_t>(in_place)) {
        Require(text.line(static_cast<int>(k) + 1) == model[k], "a scan width keeps another line");
      } else {
        past.append(model[k]);
        past += '\n';
      }
    }
    Require(text.lines_past() == past, "a scan width holds other lines past the kept ones");
    reuse = text.release();
  }
  return reuse;
}

void CheckEditAndSave(const std::string& path, const std::vector<std::string_view>& model,
                      tovmu::LineStore reuse) {
  tovmu::HeadlessDisplay display;
  tovmu::ManualClock clock;
  tovmu::Machine machine(display, clock);
  tovmu::LineArray lines;
  const int held = static_cast<int>(reuse.lines.size()) - 1;
  lines.hold(std::move(reuse), held);
  tovmu::LoadResult loaded = tovmu::LoadDataFile(machine, path, lines);
  Require(loaded.outcome == tovmu::LoadOutcome::kLoaded, "the edit's load refuses the file");
  const int count = static_cast<int>(model.size());
  Require(loaded.line_count == count, "the edit's load counts other lines");
  Require(lines.capacity() == std::min(count + tovmu::kSpareLines, tovmu::kMaxEditorLine),
          "the edit's array has another size");
  static std::string expected_saved;  // kept from input to input, as is its storage
  expected_saved.clear();
  for (int k = 1; k <= lines.capacity(); ++k) {
    std::string_view expected = k <= count ? model[static_cast<std::size_t>(k) - 1] : "";
    Require(std::as_const(lines)[k] == expected, "the edit's load holds another line");
    AppendSavedForm(expected, expected_saved);
  }
  for (int k = lines.capacity(); k < count; ++k) {
    AppendSavedForm(model[static_cast<std::size_t>(k)], expected_saved);
  }
  const std::string saved_path = Folder() + "/SAVED.TXT";
  Require(tovmu::WriteDataFile(saved_path, lines, loaded.past_editor).ok(), "the save fails");
  Require(ReadFile(saved_path) == expected_saved, "the save writes other bytes");

  // Every saved line is kSavedLineLength bytes and CR LF, none holding a line end: the load
  // gives them back as they are.
  tovmu::LoadResult reloaded = tovmu::LoadDataFile(machine, saved_path, lines);
  const std::size_t saved_line = tovmu::kSavedLineLength + 2;
  Require(reloaded.line_count == static_cast<int>(expected_saved.size() / saved_line),
          "the saved file loads as other lines");
  for (int k = 1; k <= reloaded.line_count && k <= tovmu::kMaxEditorLine; ++k) {
    Require(std::as_const(lines)[k] ==
                std::string_view(expected_saved)
                    .substr(static_cast<std::size_t>(k - 1) * saved_line, tovmu::kSavedLineLength),
            "a saved line loads as another");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tovmu::fuzzing::PadToHeader(data, size, 3);
  std::string_view fuzzed(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::size_t boundary = kBoundaries[data[0] % kBoundaries.size()];
  const std::size_t before = std::min<std::size_t>({data[1], fuzzed.size(), boundary});
  // What comes before the fuzzed bytes, by the first byte's upper bits: data lines as the
  // door's files hold them all the way (one in eight), or only in the last kNearFiller bytes
  // after one long line (three in eight), or that long line alone, ended by the filler's last
  // two bytes. The long line costs the loads little more than its read; 3,000 data lines cost
  // each load their lines.
  const std::size_t filler_kind = (data[0] / kBoundaries.size()) % 8;
  const std::size_t filler_size = boundary - before;
  std::size_t long_line = 0;  // the long line's length with its CR LF; 0: none
  if (filler_kind >= 1 && filler_kind <= 3 && filler_size > kNearFiller + 2) {
    long_line = filler_size - kNearFiller;
  } else if (filler_kind >= 4 && filler_size >= 2) {
    long_line = filler_size;
  }
  static const std::string kFiller = [] {
    std::string filler;
    while (filler.size() < kBoundaries.back()) {
      filler += std::string(kFillerText, 'D') + "\r\n";
    }
    return filler;
  }();
  static std::string bytes;  // kept from input to input, as is its storage
  bytes.clear();
  if (long_line > 0) {
    bytes.assign(long_line - 2, 'L');
    bytes += "\r\n";
  }
  bytes.append(kFiller, 0, filler_size - long_line);
  bytes.append(fuzzed);

  const std::string path = Folder() + "/DATA.TXT";
  Require(tovmu::fuzzing::WriteWholeFile(path, bytes), "cannot write the data file");
  // The filler's whole lines are known; the model reads from the first byte after them.
  std::vector<std::string_view> model;
  std::size_t model_from = 0;
  if (long_line > 0) {
    model.push_back(std::string_view(bytes).substr(0, long_line - 2));
    model_from = long_line;
  }
  const std::size_t filler_line = kFillerText + 2;
  for (; model_from + filler_line <= filler_size; model_from += filler_line) {
    model.push_back(std::string_view(bytes).substr(model_from, kFillerText));
  }
  bool too_long = false;
  ModelLines(bytes, model_from, model, too_long);
  if (too_long) {
    return 0;  // the reads refuse it; the tests hold them to that
  }
  CheckTextInput(path, model);
  CheckEditAndSave(
      path, model,
      CheckLoadAtEachWidth(path, bytes, model, kLinesInPlace[data[2] % kLinesInPlace.size()]));
  return 0;
}
