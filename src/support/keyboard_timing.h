// The editor's look at the keyboard buffer and its delay by clock ticks. Both work on the
// machine's keyboard and clock; neither keeps state.
#pragma once

#include "platform/machine.h"

namespace tovmu {

// 0 when no key is waiting; otherwise the waiting key's character code (1-255), or minus its
// scan code for an extended key. The key stays waiting: the next key read still gets it.
int KeyPeek(Machine& machine);

// Presents the screen, then waits until the clock tick has changed n times: between n - 1 and
// n ticks, sleeping, never spinning, while the display goes on reading its input. n <= 0
// returns at once.
void WaitTicks(Machine& machine, int n);

}  // namespace tovmu
