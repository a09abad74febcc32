// A test-only program: an editor-like screen on the terminal display and the editor's help
// window on Alt-H, so that a test driving it in a pty can watch the window come and go and
// measure what the explode costs on the wire. Rows 1-24 hold text lines in light grey on blue,
// row 25 a status line in black on light grey; the cursor is a visible underline at row 3,
// column 12. F1 ends it.
#include <cstdio>
#include <string>

#include "editor/help_window.h"
#include "editor/key_dispatch.h"
#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/terminal_display.h"
#include "shell/console.h"
#include "support/direct_video.h"
#include "support/text_writers.h"

namespace {

constexpr const char* kStatus = " Line 3  Col 12  Insert        Alt-H Help   F1 Quit";

std::string Padded(std::string text) {
  text.resize(tovmu::TextScreen::kColumns, ' ');
  return text;
}

void DrawEditorScreen(tovmu::DirectVideo& video) {
  const char* kMakers[] = {"ACME", "Bolt & Nut Co", "Cogsworth", "Dynamo Ltd"};
  for (int row = 1; row <= 24; ++row) {
    char line[96];
    std::snprintf(line, sizeof line, "%-16s Item %03d   Widget, size %-2d  %8.2f", kMakers[row % 4],
                  row, row % 12, row * 3.25);
    tovmu::PrintAt(video, Padded(line), row, 1, 0x17);
  }
  tovmu::PrintAt(video, Padded(kStatus), 25, 1, 0x70);
}

}  // namespace

int main() {
  try {
    tovmu::TerminalDisplay display;
    tovmu::SystemClock clock;
    tovmu::Machine machine(display, clock);
    tovmu::DirectVideo video(machine);
    tovmu::Console console(machine);
    DrawEditorScreen(video);
    console.locate(3, 12);
    console.cursor_shape(6, 7);
    console.show_cursor(true);
    for (;;) {
      tovmu::Key key = console.wait_key(tovmu::kEditorAltKeys);
      if (key == tovmu::keys::kF1) {
        break;
      }
      if (key == tovmu::Key::Extended(tovmu::scan::kAltH)) {
        tovmu::ShowHelpWindow(video, console);
      }
    }
    display.finish(machine.screen(), false);
    return 0;
  } catch (const tovmu::ProgramEnd& end) {
    std::fprintf(stderr, "%s\n", end.report().c_str());
    return end.status();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "help_window_demo: %s\n", failure.what());
    return 1;
  }
}
