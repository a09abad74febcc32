/*
 * Lays out the screens by switching the console's print region from part to part. Region and
 * colours stay as each function last set them, so after a status title the work region must be
 * entered again before printing there.
 */
#include "shell/frame.h"

#include "platform/text_screen.h"

namespace tovmu {
namespace {

constexpr std::string_view kTitle = "Tovrel Door v4.02\xE1 Maintenance Utility";
constexpr std::string_view kQuitHint = "Press 'F1' to Quit at Anytime";

}  // namespace

void enter_work_region(Session& session) {
  session.console.view_print(kWorkRegionTop, kWorkRegionBottom);
}

void clear_work_region(Session& session) {
  Console& console = session.console;
  enter_work_region(session);
  console.colour(colours::kLightCyan, colours::kBlue);
  console.cls();
}

void show_status_title(Session& session, std::string_view text, int column, int foreground,
                       int background) {
  Console& console = session.console;
  console.view_print(kStatusTitleRow, kStatusTitleRow);
  // Cleared before the colours change: the row's blanks take the colours in force at the call,
  // only the text the new ones.
  console.cls();
  console.locate(kStatusTitleRow, column);
  console.colour(foreground, background);
  console.print(text);
}

void redraw_frame(Session& session, FrameMode mode) {
  Console& console = session.console;
  console.view_print(1, TextScreen::kRows);
  console.cls();
  console.colour(colours::kLightCyan, colours::kBlue);
  // Armed before the wait below, so F1 already works at the prompt.
  console.set_quit_trap(true);
  if (mode == FrameMode::kStartUp) {
    console.locate(12, 27);
    console.print("Press a key to begin");
    console.wait_key();
  }
  console.cls();
  console.view_print(1, 2);
  console.locate(1, 13);
  console.colour(colours::kYellow, colours::kRed);
  console.print(kTitle);
  console.locate(2, 25);
  console.colour(colours::kWhite, colours::kCyan);
  console.print(kQuitHint);
  // Reaches to row 25, beyond the work region, so this clearing also wipes the status title; the
  // region stays this tall on return.
  console.view_print(kWorkRegionTop, TextScreen::kRows);
  console.colour(colours::kLightCyan, colours::kBlue);
  console.cls();
  console.print_line();
  if (mode == FrameMode::kStartUp) {
    console.locate(10, 27);
    console.print("Reading Configuration File");
  }
}

}  // namespace tovmu
