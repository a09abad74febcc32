// The editor's help window (Alt-H): the main editing keys in a framed, titled window that
// explodes into view over a blank screen, stays until Esc and collapses away, after which the
// editor's screen and cursor are back exactly as they were. It is built with the window system
// (support/virtual_windows.h) and its effects (support/window_effects.h), which exist only for
// the length of the call. The editor's key dispatch, which calls it, lives with the editor.
#pragma once

#include <cstddef>

#include "shell/console.h"
#include "support/direct_video.h"

namespace tovmu {

// Shows the help window and returns once Esc was pressed; every other key is thrown away.
//
// When the window system cannot have the memory it needs, the help is not shown: the console
// prints "Sorry, insufficient memory to run Demo." (the virtual screen could not be set up) or
// "I'm sorry, there's not enough memory available!" (the window could not be opened) as a
// line at its cursor, waits for a key and puts the editor's screen back, so that the operator
// goes on editing and nothing is lost.
//
// The cursor comes back as the caller had it: position, visibility and shape (the shape that
// shows the editor's typing mode included).
void ShowHelpWindow(DirectVideo& video, Console& console);

// The same with the window system held to `memory_limit` bytes of buffers (the full screen and
// the window need 12000).
void ShowHelpWindow(DirectVideo& video, Console& console, std::size_t memory_limit);

}  // namespace tovmu
