// Stand-in for the help window: the help window built on the virtual-window system replaces
// this file. Until then Alt-H changes nothing on screen and reads no key.
#include "editor/help_window.h"

namespace tovmu {

void ShowHelpWindow(DirectVideo&, Console&) {}

}  // namespace tovmu
