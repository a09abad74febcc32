/*
 * Passes keys from the display to the program through the keyboard buffer. Reading the display can
 * leave a quit pending, so check_quit follows each read and throws before a key is handed out. The
 * waits present the screen only when the buffer yields no key, so keys typed ahead cost no
 * drawing.
 */
#include "platform/machine.h"

#include "platform/program_end.h"

namespace tovmu {

void Machine::check_quit() {
  if (keyboard_.quit_pending()) {
    // Cleared before the throw, so one press does not throw again if a caller catches it and goes
    // on.
    keyboard_.clear_quit();
    throw QuitKeyPressed();
  }
}

void Machine::step() {
  display_.idle_step(screen_, keyboard_);
  check_quit();
}

void Machine::take_waiting_input() {
  check_quit();
  if (keyboard_.empty()) {
    display_.read_input(keyboard_, std::chrono::milliseconds(0));
    check_quit();
  }
}

std::optional<Key> Machine::poll_key() {
  take_waiting_input();
  return keyboard_.take();
}

std::optional<Key> Machine::peek_key() {
  take_waiting_input();
  return keyboard_.peek();
}

Key Machine::wait_key(AltKeysInUse alt_keys_in_use) {
  return wait_key(KeyReading{alt_keys_in_use});
}

Key Machine::wait_key(const KeyReading& reading) {
  check_quit();
  for (;;) {
    // Tried again after each read, which may have brought only pastes that this reading drops.
    if (std::optional<Key> key = keyboard_.take(reading)) {
      return *key;
    }
    display_.present(screen_);
    display_.read_input(keyboard_, std::chrono::milliseconds(-1));
    check_quit();
  }
}

std::optional<Key> Machine::wait_key_for(std::chrono::milliseconds timeout,
                                         const KeyReading& reading) {
  check_quit();
  if (std::optional<Key> key = keyboard_.take(reading)) {
    return key;
  }
  display_.present(screen_);
  display_.read_input(keyboard_, timeout);
  check_quit();
  // No second wait: dropped pastes alone give nothing.
  return keyboard_.take(reading);
}

void Machine::wait_for_next_tick() {
  std::uint32_t seen = clock_.ticks();
  display_.pause(clock_.time_until_tick_changes(seen));
  clock_.sleep_until_tick_changes(seen);
}

void Machine::wait_for_input(std::chrono::milliseconds timeout) {
  check_quit();
  if (keyboard_.empty()) {
    display_.present(screen_);
    display_.read_input(keyboard_, timeout);
    check_quit();
  }
}

}  // namespace tovmu
