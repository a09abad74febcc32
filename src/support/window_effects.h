// The explode and collapse animations of a window of the window system (virtual_windows.h):
// WEXPLODE grows a window's viewport from one cell at its centre to its full size, WCOLLAPS
// shrinks it towards its centre and closes it. They move and size the viewport only through the
// window system's routines, one full refresh per step; each step that changes the screen is
// presented as a frame of its own (Machine::present_frame), so the display paces the
// animation and every step is seen. A step that leaves the screen as it was (the virtual screen,
// which cannot be moved or sized, repainted unchanged) is not presented again: it would only
// hold the animation up by a frame showing nothing new.
//
// Handle 0, the virtual screen, refuses sizing, moving and closing, so both effects only repaint
// it. A handle that is not open (or a system that is not running) makes both do nothing.
#pragma once

#include "support/virtual_windows.h"

namespace tovmu {

// Grows the window from a 1 x 1 viewport at its centre to its own size and place, and leaves
// it there, refreshed.
void WEXPLODE(VirtualWindows& windows, int handle);

// Shrinks the window from its own viewport towards its centre, then closes it (VwClose) and
// refreshes the screen without it.
void WCOLLAPS(VirtualWindows& windows, int handle);

}  // namespace tovmu
