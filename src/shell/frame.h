// The screen frame: title rows 1-2, the work region, and the status row's title.
#pragma once

#include <string_view>

#include "shell/session.h"

namespace tovmu {

// Colours of the operator's screens.
namespace colours {
constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6,
              kLightGrey = 7, kLightCyan = 11, kLightMagenta = 13, kYellow = 14, kWhite = 15;
}

// Sets the print region to row 24 alone, clears it, and prints the text from the column in
// the given colours, which stay in force.
void show_status_title(Session& session, std::string_view text, int column, int foreground,
                       int background);

// Clears the screen, arms the quit key and draws the frame. On the first run it waits at
// "Press a key to begin"; with redraw_only set it skips that, clears the flag and returns.
// Returns true on the first run, when the caller goes on into reading the configuration.
bool redraw_frame(Session& session);

}  // namespace tovmu
