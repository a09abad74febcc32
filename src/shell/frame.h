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

// What the frame is drawn for: the start of the run, or bringing the screens back after
// something that had the whole screen (the editor).
enum class FrameMode {
  kStartUp,     // waits at "Press a key to begin", ends at "Reading Configuration File"
  kRedrawOnly,  // the frame alone: no wait, nothing printed in the work region
};

// Clears the screen, arms the quit key and draws the frame, with the start-up steps around it
// when the mode asks for them; the caller of kStartUp goes on into reading the configuration.
void redraw_frame(Session& session, FrameMode mode);

}  // namespace tovmu
