/*
 * Draws the screen's fixed parts by narrowing the console's print region to each in turn, so that
 * clearing one spares the others, and leaves the last region and colours in force for the caller.
 */
#include "shell/frame.h"

namespace tovmu {
namespace {

constexpr std::string_view kTitle = "Tovrel Door v4.02\xE1 Maintenance Utility";
constexpr std::string_view kQuitHint = "Press 'F1' to Quit at Anytime";

}  // namespace

void show_status_title(Session& session, std::string_view text, int column, int foreground,
                       int background) {
  Console& console = session.console;
  console.view_print(24, 24);
  // Clears in the colours in force before the call; the new ones reach only the text.
  console.cls();
  console.locate(24, column);
  console.colour(foreground, background);
  console.print(text);
}

void redraw_frame(Session& session, FrameMode mode) {
  Console& console = session.console;
  console.view_print(1, 25);
  console.cls();
  console.colour(colours::kLightCyan, colours::kBlue);
  // Armed before the wait below, so F1 already quits at the first prompt.
  console.set_quit_trap(true);
  if (mode == FrameMode::kStartUp) {
    console.locate(12, 27);
    console.print("Press a key to begin");
    console.wait_key();
  }
  // Removes any prompt and, unlike the first clearing, paints the screen blue.
  console.cls();
  console.view_print(1, 2);
  console.locate(1, 13);
  console.colour(colours::kYellow, colours::kRed);
  console.print(kTitle);
  console.locate(2, 25);
  console.colour(colours::kWhite, colours::kCyan);
  console.print(kQuitHint);
  console.view_print(4, 25);
  console.colour(colours::kLightCyan, colours::kBlue);
  console.cls();
  console.print_line();
  if (mode == FrameMode::kStartUp) {
    console.locate(10, 27);
    console.print("Reading Configuration File");
  }
}

}  // namespace tovmu
