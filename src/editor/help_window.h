// The editor's help window (Alt-H): a framed window listing the editor's main keys, shown until
// Esc, after which the editor's screen is back exactly as it was.
//
// This file holds a stand-in that shows nothing and returns at once; the help window built on
// the virtual-window system replaces it, with the same declaration.
#pragma once

#include "shell/console.h"
#include "support/direct_video.h"

namespace tovmu {

void ShowHelpWindow(DirectVideo& video, Console& console);

}  // namespace tovmu
