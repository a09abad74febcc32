#include "platform/keyboard.h"

namespace tovmu {

void Keyboard::push(Key key) {
  if (trap_armed_ && key == keys::kF1) {
    quit_pending_ = true;
    return;
  }
  buffer_.push_back(key);
}

std::optional<Key> Keyboard::take() {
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
  return buffer_.front();
}

}  // namespace tovmu
