// The reindex run's display: no output, no keys, signals and progress at each step.
#include "app/batch_display.h"

#include "app/batch_signals.h"
#include "platform/program_end.h"

namespace tovmu {
namespace {

// Where the index builder shows its line counter: row 20, from column 41, after
// "Indexing Item :" (a blank, the digits, a blank).
constexpr int kCounterRow = 20;
constexpr int kCounterColumn = 41;
constexpr int kCounterWidth = 8;

}  // namespace

void BatchDisplay::read_input(Keyboard&, std::chrono::milliseconds timeout) {
  if (timeout.count() == 0 && ++empty_polls_ < kMaxEmptyPolls) {
    return;
  }
  throw ProgramEnd(1, false, "tovmu: the build waited for a key, which a batch run cannot give");
}

void BatchDisplay::idle_step(const TextScreen& screen, Keyboard&) {
  StopIfSignalled();
  if (progress_.enabled() && ++steps_ % kStepsPerLook == 0) {
    int lines = ShownLineCount(screen);
    if (lines >= 0) {
      progress_.update(lines);
    }
  }
}

int BatchDisplay::ShownLineCount(const TextScreen& screen) {
  int value = -1;
  for (int column = kCounterColumn; column < kCounterColumn + kCounterWidth; ++column) {
    char c = static_cast<char>(CellCharacter(screen.at(kCounterRow, column)));
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
    } else if (value >= 0) {
      break;
    }
  }
  return value;
}

}  // namespace tovmu
