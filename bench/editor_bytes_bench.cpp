// What the editor costs the wire, beside the editors an operator might use instead: TOVMU's
// editor, vim (-u NONE) and nano (--ignorercfile) each open the same 32,767-line data file in
// an 80 x 25 xterm-256color pseudo-terminal (libvterm at the other end, as in the end-to-end
// tests), are sent the same keys, and the bytes each sends for an action are counted from the
// key until its output has settled. A table gives the median of each action's repeats for
// every editor, and the leanest peer's figure beside TOVMU's. Peers that are not installed are
// skipped with a word; TOVMU alone is enough for the table.
//
// How the actions are made alike: every editor starts on line 1 and is first moved down 30
// lines, so that its cursor stands on its window's bottom row and each further Down scrolls one
// row; the page is each editor's own PgDn; the typed character goes into column 40 of a line
// with text up to column 79, after Home and 39 Rights (vim enters insert mode with "i" first,
// not counted); the find types the word at each editor's own prompt (Ctrl-F, "/", Ctrl-W),
// and only its Enter is counted, then "again" (F3, n, Alt-W) for the later matches. The word
// stands on lines 8,000, 16,000 and 24,000 (far jumps) and 20 lines after the last one (a jump
// within a window). TOVMU's first screen is counted from the Enter that picks the database at
// the edit selection, the peers' from their start.
//
//   build-release/bench/editor_bytes_bench [--bytes] [TOVMU-BINARY]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "harness/configuration_fixture.h"
#include "harness/scratch_directory.h"
#include "product_line.h"
#include "pty_terminal.h"

namespace {

using tovmu::e2e::milliseconds;
using tovmu::e2e::PtyOptions;
using tovmu::e2e::PtyTerminal;

constexpr int kLines = 32'767;
constexpr int kFarMatches[] = {8'000, 16'000, 24'000};
constexpr int kNearMatch = 24'020;
constexpr const char* kFindWord = "SPROCKET";
constexpr int kDownsToTheBottom = 30;
constexpr int kScrollRepeats = 10;
constexpr int kPageRepeats = 5;
constexpr int kTypingRepeats = 5;
// Output that stops for this long has settled: the editor waits for the next key.
constexpr milliseconds kQuiet{120};
constexpr milliseconds kStartQuiet{400};

// With --bytes, what each measured action sent is printed too, control bytes as \xNN.
bool show_bytes = false;

// The keys as xterm-256color sends them in the editors' keypad mode (libvterm's encoding).
constexpr const char* kDown = "\x1BOB";
constexpr const char* kRight = "\x1BOC";
constexpr const char* kHome = "\x1BOH";
constexpr const char* kPageDown = "\x1B[6~";

std::string DataLine(int k) {
  std::string line = tovmu::bench::VariedProductLine(k);
  if (k == kNearMatch ||
      std::find(std::begin(kFarMatches), std::end(kFarMatches), k) != std::end(kFarMatches)) {
    line.replace(20, std::string_view(kFindWord).size(), kFindWord);
  }
  return line;
}

// An editor under measurement: how it starts and its keys for the actions.
struct Editor {
  std::string name;
  std::string binary;  // empty: not installed
  std::vector<std::string> arguments = {};
  std::string down = kDown;
  std::string page_down = kPageDown;
  std::string home = kHome;
  std::string right = kRight;
  std::string find = {};          // opens the find prompt
  std::string find_again = {};    // the last search again, forward
  std::string start_typing = {};  // before the typed characters (vim's insert mode)
};

// The bytes of each action's repeats, in the order measured.
struct Figures {
  std::vector<std::size_t> first_screen, scroll, page, find_far, find_near, typing;
  std::vector<std::string> faults;  // an action that did not do what it should
};

// Sends `keys` and counts what the editor sends until it has settled, or nothing when it sends
// nothing within the time-out.
std::size_t Measure(PtyTerminal& terminal, const std::string& keys) {
  terminal.settle(kQuiet);
  const std::size_t before = terminal.bytes_received();
  terminal.send(keys);
  terminal.wait_until([&] { return terminal.bytes_received() > before; });
  terminal.settle(kQuiet);
  if (show_bytes) {
    std::printf("  %zu: %s\n", terminal.bytes_received() - before,
                terminal.output_since(before).c_str());
  }
  return terminal.bytes_received() - before;
}

bool ScreenShows(const PtyTerminal& terminal, const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    if (terminal.row(row).find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

PtyOptions Options() {
  PtyOptions options;
  options.environment = {"LANG=C.UTF-8"};
  return options;
}

// TOVMU from its start through the main menu to the editor on the data file; the first screen
// is the editor's, counted from the Enter of the selection.
std::unique_ptr<PtyTerminal> OpenTovmu(const Editor& editor, const std::string& configuration,
                                       Figures& figures) {
  auto terminal = std::make_unique<PtyTerminal>(
      std::vector<std::string>{editor.binary, configuration}, Options());
  if (!terminal->wait_for_text(12, 27, "Press a key to begin")) {
    figures.faults.push_back("no opening screen");
    return terminal;
  }
  terminal->send(" ");
  terminal->wait_for_text(11, 10, "Select [1-5]? ");
  terminal->settle(kQuiet);
  terminal->send("4\r");
  terminal->wait_until([&] { return ScreenShows(*terminal, "Select a file # to edit"); });
  terminal->settle(kQuiet);
  std::size_t before = terminal->bytes_received();
  terminal->send("1\r");
  auto editing = [&] { return terminal->text(1, 35, 8) == "Editing:"; };
  // A file of 32,767 lines leaves the line array no room for new ones, which a note says
  // first: then the editor's screen comes with the key that passes the note.
  terminal->wait_until([&] { return editing() || ScreenShows(*terminal, "Press a key"); },
                       milliseconds(20'000));
  if (!editing()) {
    terminal->settle(kQuiet);
    before = terminal->bytes_received();
    terminal->send(" ");
  }
  if (!terminal->wait_until(editing, milliseconds(20'000))) {
    figures.faults.push_back("the editor did not open");
  }
  terminal->settle(kStartQuiet);
  figures.first_screen.push_back(terminal->bytes_received() - before);
  if (show_bytes) {
    std::printf("  %zu: %s\n", terminal->bytes_received() - before,
                terminal->output_since(before).c_str());
  }
  return terminal;
}

std::unique_ptr<PtyTerminal> OpenPeer(const Editor& editor, const std::string& data_file,
                                      Figures& figures) {
  std::vector<std::string> argv = {editor.binary};
  argv.insert(argv.end(), editor.arguments.begin(), editor.arguments.end());
  argv.push_back(data_file);
  auto terminal = std::make_unique<PtyTerminal>(argv, Options());
  if (!terminal->wait_until([&] { return ScreenShows(*terminal, "ACME TOOLS"); },
                            milliseconds(20'000))) {
    figures.faults.push_back("the file did not show");
  }
  terminal->settle(kStartQuiet);
  figures.first_screen.push_back(terminal->bytes_received());
  if (show_bytes) {
    std::printf("  %zu: %s\n", terminal->bytes_received(), terminal->output_since(0).c_str());
  }
  return terminal;
}

std::string Repeated(const std::string& keys, int times) {
  std::string all;
  for (int k = 0; k < times; ++k) {
    all += keys;
  }
  return all;
}

void MeasureActions(const Editor& editor, PtyTerminal& terminal, Figures& figures) {
  for (int k = 0; k < kDownsToTheBottom; ++k) {
    Measure(terminal, editor.down);
  }
  for (int k = 0; k < kScrollRepeats; ++k) {
    figures.scroll.push_back(Measure(terminal, editor.down));
  }
  for (int k = 0; k < kPageRepeats; ++k) {
    figures.page.push_back(Measure(terminal, editor.page_down));
  }

  Measure(terminal, editor.find + kFindWord);
  figures.find_far.push_back(Measure(terminal, "\r"));
  for (std::size_t k = 1; k < std::size(kFarMatches); ++k) {
    figures.find_far.push_back(Measure(terminal, editor.find_again));
  }
  if (!ScreenShows(terminal, DataLine(kFarMatches[2]))) {
    figures.faults.push_back("the far find did not show line " + std::to_string(kFarMatches[2]));
  }
  figures.find_near.push_back(Measure(terminal, editor.find_again));
  if (!ScreenShows(terminal, DataLine(kNearMatch))) {
    figures.faults.push_back("the near find did not show line " + std::to_string(kNearMatch));
  }

  Measure(terminal, editor.home);
  Measure(terminal, Repeated(editor.right, 39));
  if (!editor.start_typing.empty()) {
    Measure(terminal, editor.start_typing);
  }
  for (int k = 0; k < kTypingRepeats; ++k) {
    figures.typing.push_back(Measure(terminal, "x"));
  }
  if (!ScreenShows(terminal, Repeated("x", kTypingRepeats))) {
    figures.faults.push_back("the typed characters did not show");
  }
}

std::optional<std::size_t> Median(std::vector<std::size_t> values) {
  if (values.empty()) {
    return std::nullopt;
  }
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The program's path among PATH's folders, or empty.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    std::string candidate = folder + "/" + name;
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return {};
}

struct Row {
  const char* action;
  std::vector<std::size_t> Figures::*repeats;
};

const Row kRows[] = {
    {"first screen", &Figures::first_screen},
    {"one-row scroll at the bottom", &Figures::scroll},
    {"PgDn", &Figures::page},
    {"find that jumps far", &Figures::find_far},
    {"find within a window", &Figures::find_near},
    {"typed character mid-line", &Figures::typing},
};

void PrintTable(const std::vector<Editor>& editors, const std::vector<Figures>& figures) {
  std::printf(
      "\nBytes sent to an 80 x 25 xterm-256color terminal, median of each action's repeats\n\n");
  std::printf("%-30s", "action");
  for (const Editor& editor : editors) {
    std::printf("%8s", editor.name.c_str());
  }
  std::printf("   leanest peer\n");
  for (const Row& row : kRows) {
    std::printf("%-30s", row.action);
    std::optional<std::size_t> leanest;
    std::string leanest_name;
    for (std::size_t e = 0; e < editors.size(); ++e) {
      std::optional<std::size_t> median = Median(figures[e].*row.repeats);
      if (median) {
        std::printf("%8zu", *median);
      } else {
        std::printf("%8s", "-");
      }
      if (e > 0 && median && (!leanest || *median < *leanest)) {
        leanest = median;
        leanest_name = editors[e].name;
      }
    }
    if (leanest) {
      std::printf("   %s %zu", leanest_name.c_str(), *leanest);
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string tovmu = TOVMU_BINARY;
  for (int k = 1; k < argc; ++k) {
    if (std::string_view(argv[k]) == "--bytes") {
      show_bytes = true;
    } else {
      tovmu = argv[k];
    }
  }
  tovmu::testing::ScratchDirectory scratch;
  std::vector<std::string> lines;
  lines.reserve(kLines);
  for (int k = 1; k <= kLines; ++k) {
    lines.push_back(DataLine(k));
  }
  scratch.write("STOCK.TXT", tovmu::testing::CrLfLines(lines));
  scratch.write("TOVREL.CFG",
                tovmu::testing::ConfigurationText(tovmu::testing::DatabasesNamed({"STOCK"})));
  const std::string data_file = (scratch.path() / "STOCK.TXT").string();

  std::vector<Editor> editors = {
      {.name = "tovmu", .binary = tovmu, .find = "\x06", .find_again = "\x1BOR"},
      // Without a vimrc vim is vi-compatible: its keys are vi's (an arrow's Esc would leave
      // insert mode and its O open a line), and it would show the CR of each CR LF line as ^M
      // and wrap the line, unless told that the file may be a DOS file, as nano and TOVMU read
      // it. No swap file and no history file: neither shows on the screen.
      {.name = "vim",
       .binary = FindProgram("vim"),
       .arguments = {"-u", "NONE", "--cmd", "set fileformats=dos,unix", "-n", "-i", "NONE"},
       .down = "j",
       .page_down = "\x06",
       .home = "0",
       .right = "l",
       .find = "/",
       .find_again = "n",
       .start_typing = "i"},
      {.name = "nano",
       .binary = FindProgram("nano"),
       .arguments = {"--ignorercfile"},
       .find = "\x17",
       .find_again = "\x1Bw"},
  };
  std::vector<Editor> measured;
  std::vector<Figures> figures;
  for (const Editor& editor : editors) {
    if (editor.binary.empty()) {
      std::printf("%s: not installed, skipped\n", editor.name.c_str());
      continue;
    }
    std::printf("%s: %s\n", editor.name.c_str(), editor.binary.c_str());
    std::fflush(stdout);
    Figures run;
    std::unique_ptr<PtyTerminal> terminal =
        measured.empty() ? OpenTovmu(editor, (scratch.path() / "TOVREL.CFG").string(), run)
                         : OpenPeer(editor, data_file, run);
    if (run.faults.empty()) {
      MeasureActions(editor, *terminal, run);
    }
    for (const std::string& fault : run.faults) {
      std::printf("%s: %s; its figures do not count\n", editor.name.c_str(), fault.c_str());
    }
    measured.push_back(editor);
    figures.push_back(run);
  }
  PrintTable(measured, figures);
  bool faulty = std::any_of(figures.begin(), figures.end(),
                            [](const Figures& f) { return !f.faults.empty(); });
  return faulty ? 1 : 0;
}
