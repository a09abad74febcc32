/*
 * Queues keys and hands them out from the front, shaped to each reader. push diverts F1 into a
 * flag while the trap is armed. Both take overloads end in the KeyReading one, which drops leading
 * pastes before it looks at bursts.
 */
#include "platform/keyboard.h"

#include <algorithm>

namespace tovmu {

void Keyboard::push(Key key) {
  if (trap_armed_ && key == keys::kF1) {
    quit_pending_ = true;
    return;
  }
  buffer_.push_back(key);
}

std::optional<Key> Keyboard::take(AltKeysInUse alt_keys_in_use) {
  return take(KeyReading{alt_keys_in_use});
}

std::optional<Key> Keyboard::take(const KeyReading& reading) {
  if (!reading.takes_pastes) {
    while (!buffer_.empty() && buffer_.front().pasted()) {
      buffer_.pop_front();
    }
  }
  if (buffer_.empty()) {
    return std::nullopt;
  }
  Key key = buffer_.front();
  const AltKeysInUse in_use = reading.alt_keys_in_use;
  if (key.from_burst() && !reading.bursts_whole &&
      std::find(in_use.begin(), in_use.end(), key.scan) == in_use.end()) {
    // The entry is overwritten, not popped: Esc goes out now and the character is at the front for
    // the next call.
    buffer_.front() = Key::Char(key.burst_character);
    return keys::kEsc;
  }
  buffer_.pop_front();
  return key;
}

std::optional<Key> Keyboard::take_as_decoded() {
  if (buffer_.empty()) {
    return std::nullopt;
  }
  Key key = buffer_.front();
  buffer_.pop_front();
  return key;
}

std::optional<Key> Keyboard::peek() const {
  if (buffer_.empty()) {
    return std::nullopt;
  }
  return buffer_.front().from_burst() ? keys::kEsc : buffer_.front();
}

}  // namespace tovmu
