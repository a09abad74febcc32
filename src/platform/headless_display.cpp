#include "platform/headless_display.h"

#include "platform/program_end.h"

namespace tovmu {
namespace {

// A program that polls without ever waiting would spin forever once the script is empty;
// after this many fruitless polls in a row the headless run ends instead.
constexpr std::uint64_t kMaxIdlePolls = 1'000'000;

}  // namespace

void HeadlessDisplay::type(std::string_view text) {
  for (char c : text) {
    press(Key::Char(static_cast<std::uint8_t>(c)));
  }
}

void HeadlessDisplay::present(const TextScreen&) {
  ++presents_;
}

void HeadlessDisplay::present_frame(const TextScreen& screen) {
  ++frames_;
  present(screen);
}

void HeadlessDisplay::deliver(Keyboard& keyboard) {
  keyboard.push(script_.front().key);
  script_.pop_front();
  idle_polls_ = 0;
}

void HeadlessDisplay::read_input(Keyboard& keyboard, std::chrono::milliseconds timeout) {
  bool blocking = timeout.count() < 0;
  bool waiting = timeout.count() != 0;
  if (!script_.empty()) {
    int when = script_.front().steps;
    if (blocking || when == kOnRead ||
        (when == kOnWait && (waiting || ++idle_polls_ > kMaxIdlePolls))) {
      deliver(keyboard);
    }
    return;
  }
  if (blocking || ++idle_polls_ > kMaxIdlePolls) {
    throw ScriptExhausted();
  }
}

void HeadlessDisplay::idle_step(const TextScreen&, Keyboard& keyboard) {
  if (script_.empty() || script_.front().steps < 0) {
    return;
  }
  if (script_.front().steps-- == 0) {
    deliver(keyboard);
  }
}

}  // namespace tovmu
