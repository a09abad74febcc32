#include "editor/help_window.h"

#include <iterator>
#include <string_view>
#include <vector>

#include "platform/text_screen.h"
#include "support/screen_region.h"
#include "support/virtual_windows.h"
#include "support/window_effects.h"

namespace tovmu {
namespace {

// The window: a buffer as large as the screen, shown through rows 4-22, columns 10-70: the
// eight key lines from the window's row 2, the later keys' lines under them, the prompt on its
// last row. It grew upwards and downwards from rows 6-19 as keys came, to stay in the middle.
constexpr int kTop = 4;
constexpr int kLeft = 10;
constexpr int kBottom = 22;
constexpr int kRight = 70;
constexpr int kFrameSet = 4;  // single vertical, double horizontal

constexpr std::string_view kTitle = "TOVMU Help Screen";
constexpr std::string_view kHelpLines[] = {
    "Home/End            - Move Cursor to start/end of line",
    "Ctrl-Home/End       - Move Cursor to top/bottom of screen",
    "PgUp/PgDn           - Display previous/next page",
    "Ctrl-PgUp/PgDn      - Display first/last page",
    "Ctrl-Left/Right     - Move word left/right",
    "Ctrl-Y              - Delete current line of text",
    "Ctrl-N              - Insert a line above cursor",
    "Escape              - Exit the editing function",
};
// The keys added since, laid out as the lines above.
constexpr std::string_view kMoreKeyLines[] = {
    "Ctrl-F/F3/Shift-F3  - Find a text, again forward/backward",
    "Alt-R               - Replace a text, asking at each match",
    "Ctrl-G/Ctrl-D       - Go to a line number/duplicate line",
    "Ctrl-Z/Ctrl-R       - Undo/redo the last change",
    "Ctrl-K/Ctrl-U       - Copy line/put back lines cut or copied",
    "F4                  - Next line the save would change",
    "F2                  - Ruler of the fields on/off",
    "Alt-Right/Left      - Move to the next/previous field",
    "Ctrl-T              - Lock typing to the field on/off",
};
constexpr int kWindowColumns = kRight - kLeft + 1;
constexpr int kPromptRow = kBottom - kTop + 1;
constexpr bool LinesFit() {
  for (std::string_view line : kMoreKeyLines) {
    if (line.size() > kWindowColumns || line.find(" - ") != 19) {
      return false;
    }
  }
  // The frame stands on the rows just outside the window's.
  return 1 + std::size(kHelpLines) + std::size(kMoreKeyLines) < kPromptRow && kTop > 1 &&
         kBottom < TextScreen::kRows;
}
static_assert(LinesFit(),
              "a help line wider than the window or out of the key column, no room, or the "
              "frame off the screen");
constexpr std::string_view kPrompt = "Press Escape to Exit Help";

constexpr std::string_view kNoScreenMemory = "Sorry, insufficient memory to run Demo.";
constexpr std::string_view kNoWindowMemory = "I'm sorry, there's not enough memory available!";

// The editor's screen, cursor and console position as they were before the help.
class SavedScreen {
 public:
  SavedScreen(DirectVideo& video, Console& console)
      : video_(video),
        console_(console),
        cells_(
            static_cast<std::size_t>(RegionCells(1, 1, TextScreen::kRows, TextScreen::kColumns))),
        cursor_(video.screen().cursor()),
        console_row_(console.row()),
        console_column_(console.column()) {
    SaveRegion(video_, 1, 1, TextScreen::kRows, TextScreen::kColumns, cells_);
  }

  void restore() {
    RestoreRegion(video_, 1, 1, TextScreen::kRows, TextScreen::kColumns, cells_);
    console_.locate(console_row_, console_column_);
    video_.screen().cursor() = cursor_;
  }

 private:
  DirectVideo& video_;
  Console& console_;
  std::vector<Cell> cells_;
  CursorState cursor_;
  int console_row_;
  int console_column_;
};

// The operator reads why there is no help and presses a key to go back to the editor.
void ReportShortage(Console& console, std::string_view message) {
  console.print_line(message);
  console.wait_key();
}

void FillWindow(VirtualWindows& windows, int handle) {
  VwSetFrame(windows, handle, kFrameSet, 15, 4);
  VwSetTitle(windows, handle, kTitle, 4, 7);
  VwLocate(windows, handle, 2, 1);
  VwSetColor(windows, handle, 14, 3);
  VwClear(windows, handle);
  for (std::string_view line : kHelpLines) {
    VwPrintLine(windows, handle, line);
  }
  for (std::string_view line : kMoreKeyLines) {
    VwPrintLine(windows, handle, line);
  }
  VwLocate(windows, handle, kPromptRow, 18);
  VwSetColor(windows, handle, 15, 1);
  VwPrint(windows, handle, kPrompt);
}

}  // namespace

void ShowHelpWindow(DirectVideo& video, Console& console) {
  ShowHelpWindow(video, console, kNoMemoryLimit);
}

void ShowHelpWindow(DirectVideo& video, Console& console, std::size_t memory_limit) {
  SavedScreen saved(video, console);
  VirtualWindows windows(video, memory_limit);

  VwInitStatus started = VwInitStatus::kStarted;
  VwsqInit(windows, TextScreen::kRows, TextScreen::kColumns, started);
  if (started != VwInitStatus::kStarted) {
    ReportShortage(console, kNoScreenMemory);
    saved.restore();
    return;
  }
  WEXPLODE(windows, 0);  // the blank virtual screen

  int handle = 0;
  VwOpenStatus opened = VwOpenStatus::kOpened;
  VwsqOpen(windows, TextScreen::kRows, TextScreen::kColumns, kTop, kLeft, kBottom, kRight, handle,
           opened);
  if (opened != VwOpenStatus::kOpened) {
    // Checked before the window is filled: a failed open may leave the handle naming the
    // virtual screen, which the help texts must not be written into.
    ReportShortage(console, kNoWindowMemory);
    VwShutdown(windows);
    saved.restore();
    return;
  }
  FillWindow(windows, handle);
  WEXPLODE(windows, handle);

  // Every key but Esc is thrown away, an Alt key whole however fast its Esc and letter came
  // (so the letter never reaches the text), and a paste with it.
  while (console.wait_key(KeyReading{.bursts_whole = true}) != keys::kEsc) {
  }

  WCOLLAPS(windows, handle);
  VwShutdown(windows);
  saved.restore();
}

}  // namespace tovmu
