#include "harness/headless_display.h"

#include <optional>
#include <vector>

namespace tovmu {
namespace {

// A program that polls without ever waiting would spin forever once the script is empty;
// after this many fruitless polls in a row the headless run ends instead.
constexpr std::uint64_t kMaxIdlePolls = 1'000'000;
// The pace of a terminal's animation frames, on the display's clock.
constexpr std::chrono::nanoseconds kFrameInterval(16'666'667);

}  // namespace

void HeadlessDisplay::type(std::string_view text) {
  for (char c : text) {
    press(Key::Char(static_cast<std::uint8_t>(c)));
  }
}

void HeadlessDisplay::present(const TextScreen&) {
  ++presents_;
}

void HeadlessDisplay::arrive(std::chrono::milliseconds at, std::u32string_view characters) {
  for (char32_t c : characters) {
    script_.push_back({Key{}, kArrives, c, true, at});
  }
}

void HeadlessDisplay::arrive(std::chrono::milliseconds at, Key named_key) {
  script_.push_back({named_key, kArrives, 0, false, at});
}

void HeadlessDisplay::present_frame(const TextScreen& screen) {
  ++frames_;
  now_ += kFrameInterval;
  present(screen);
}

void HeadlessDisplay::deliver_arrived(Keyboard& keyboard) {
  std::vector<Key> decoded;
  auto origin = KeyDecoder::Time{};
  for (;;) {
    while (next_arrives() && script_.front().at <= now_) {
      const Scripted& next = script_.front();
      KeyDecoder::Time arrived = origin + next.at;
      if (next.is_character) {
        decoder_.feed_char(next.character, decoded, arrived);
      } else {
        decoder_.feed_key(next.key, decoded, arrived);
      }
      script_.pop_front();
    }
    // An Esc waits the Esc delay for what may follow it, as ncurses does on the terminal.
    std::optional<KeyDecoder::Time> escape = decoder_.held_escape();
    if (escape && next_arrives() &&
        origin + script_.front().at < *escape + decoder_.escape_delay()) {
      now_ = script_.front().at;
      continue;
    }
    break;
  }
  decoder_.end_of_input(decoded);
  for (Key key : decoded) {
    keyboard.push(key);
  }
  idle_polls_ = 0;
}

void HeadlessDisplay::read_arrivals(Keyboard& keyboard, std::chrono::milliseconds timeout) {
  std::chrono::nanoseconds next = script_.front().at;
  if (next > now_) {
    // A wait lasts until the input arrives, and so does a wait whose time-out reaches it; a
    // poll loop is cut short.
    const bool waits_for_it = timeout.count() < 0 || now_ + timeout >= next;
    const bool endless_polls = timeout.count() == 0 && ++idle_polls_ > kMaxIdlePolls;
    if (!waits_for_it && !endless_polls) {
      now_ += timeout;
      return;
    }
    now_ = next;
  }
  deliver_arrived(keyboard);
}

void HeadlessDisplay::deliver(Keyboard& keyboard) {
  keyboard.push(script_.front().key);
  script_.pop_front();
  idle_polls_ = 0;
}

void HeadlessDisplay::read_input(Keyboard& keyboard, std::chrono::milliseconds timeout) {
  bool blocking = timeout.count() < 0;
  bool waiting = timeout.count() != 0;
  if (next_arrives()) {
    read_arrivals(keyboard, timeout);
    return;
  }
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
  // Nothing more will come: a wait with a time-out lasts it out.
  now_ += timeout;
}

void HeadlessDisplay::idle_step(const TextScreen&, Keyboard& keyboard) {
  if (next_arrives()) {
    if (script_.front().at <= now_) {
      deliver_arrived(keyboard);
    }
    return;
  }
  if (script_.empty() || script_.front().steps < 0) {
    return;
  }
  if (script_.front().steps-- == 0) {
    deliver(keyboard);
  }
}

}  // namespace tovmu
