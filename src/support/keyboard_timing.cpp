#include "support/keyboard_timing.h"

namespace tovmu {

int KeyPeek(Machine& machine) {
  std::optional<Key> key = machine.peek_key();
  if (!key) {
    return 0;
  }
  return key->extended() ? -static_cast<int>(key->scan) : static_cast<int>(key->code);
}

void WaitTicks(Machine& machine, int n) {
  if (n <= 0) {
    return;
  }
  // What the wait is for (a row shown highlighted, say) must be on the terminal meanwhile.
  machine.present();
  for (int k = 0; k < n; ++k) {
    machine.wait_for_next_tick();
  }
}

}  // namespace tovmu
