// The screen frame: title rows 1-2, the work region, and the status row's title. The rows are
// named here, and the operations' screens print into the work region through these calls.
#pragma once

#include <string_view>

#include "shell/session.h"

namespace tovmu {

// Colours of the operator's screens.
namespace colours {
constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6,
              kLightGrey = 7, kLightCyan = 11, kLightMagenta = 13, kYellow = 14, kWhite = 15;
}

// Where the frame's parts stand: the title on rows 1-2, the work region from row 4 to row 23
// (row 3 stays blank), the status title on row 24.
constexpr int kWorkRegionTop = 4;
constexpr int kWorkRegionBottom = 23;
constexpr int kStatusTitleRow = 24;

// Sets the print region to the work region; the cursor goes to its first row, column 1.
void enter_work_region(Session& session);
// The same, then blanks the work region in the screens' colours (light cyan on blue), which
// stay in force.
void clear_work_region(Session& session);

// Sets the print region to the status title's row alone, clears it, and prints the text from the
// column in the given colours, which stay in force.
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
