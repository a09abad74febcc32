// A test-only program: the terminal display on its own, showing every BIOS key it decodes so
// that a test driving it in a pty can read them back. Row 1 counts the keys; rows 2-24 show
// the last 23, oldest first, as "code,scan"; row 1 repeats the newest. F1 ends it with the screen
// kept.
#include <cstdio>
#include <vector>

#include "platform/program_end.h"
#include "platform/terminal_display.h"

namespace {

// Row 25 stays blank, so that the kept screen and the shell prompt's line fit on 25 rows.
constexpr std::size_t kShownKeys = 23;

void Show(tovmu::TextScreen& screen, const std::vector<tovmu::Key>& keys) {
  auto put = [&screen](int row, const char* text) {
    for (int column = 1; column <= tovmu::TextScreen::kColumns; ++column) {
      char c = *text != '\0' ? *text++ : ' ';
      screen.set(row, column,
                 tovmu::MakeCell(static_cast<std::uint8_t>(c), tovmu::MakeAttribute(7, 0)));
    }
  };
  char line[48];
  if (keys.empty()) {
    std::snprintf(line, sizeof line, "keys 0");
  } else {
    std::snprintf(line, sizeof line, "keys %zu last %d,%d", keys.size(), keys.back().code,
                  keys.back().scan);
  }
  put(1, line);
  std::size_t shown = std::min<std::size_t>(keys.size(), kShownKeys);
  for (std::size_t i = 0; i < kShownKeys; ++i) {
    line[0] = '\0';
    if (i < shown) {
      tovmu::Key key = keys[keys.size() - shown + i];
      std::snprintf(line, sizeof line, "%d,%d", key.code, key.scan);
    }
    put(static_cast<int>(i) + 2, line);
  }
  screen.cursor().row = 1;
  screen.cursor().column = 10;
  screen.cursor().visible = true;
}

}  // namespace

int main() {
  try {
    tovmu::TerminalDisplay display;
    tovmu::TextScreen screen;
    tovmu::Keyboard keyboard;
    std::vector<tovmu::Key> keys;
    bool done = false;
    while (!done) {
      Show(screen, keys);
      display.present(screen);
      display.read_input(keyboard, std::chrono::milliseconds(-1));
      while (std::optional<tovmu::Key> key = keyboard.take_as_decoded()) {
        keys.push_back(*key);
        done = done || *key == tovmu::keys::kF1;
      }
    }
    Show(screen, keys);
    display.finish(screen, true);
    return 0;
  } catch (const tovmu::ProgramEnd& end) {
    std::fprintf(stderr, "%s\n", end.report().c_str());
    return end.status();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "key_echo: %s\n", failure.what());
    return 1;
  }
}
