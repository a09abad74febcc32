// The display state shared by the direct text writers (text_writers.h) and the region routines
// (screen_region.h): the machine whose screen memory they write, and the monitor type that the
// one detection of the run found. The state lives in an object, not in globals, so that a
// colour and a monochrome machine can be driven side by side (tests do); the program keeps one
// DirectVideo per machine for the whole run, so detection happens once.
//
// On this console the platform answers the questions the PC asked its BIOS: a colour display
// is a VGA with colour display (type 7), one without colour a VGA with monochrome display
// (type 6). There is one text page, page 0, which is both the first and the active page, and
// no display here needs writes to wait for the retrace.
#pragma once

#include <cstdint>

#include "platform/machine.h"
#include "platform/text_screen.h"

namespace tovmu {

constexpr int kMonitorVgaMonochrome = 6;
constexpr int kMonitorVgaColour = 7;

// The attribute value that tells the text writers to store characters only.
constexpr int kKeepAttribute = 255;

class DirectVideo {
 public:
  explicit DirectVideo(Machine& machine) : machine_(machine) {}
  DirectVideo(const DirectVideo&) = delete;
  DirectVideo& operator=(const DirectVideo&) = delete;

  Machine& machine() { return machine_; }

  // The monitor type code; the display is asked on the first call only.
  int monitor_type();

  // The screen memory, detecting the display first if nothing has asked yet (every writer
  // detects on first use).
  TextScreen& screen() {
    monitor_type();
    return machine_.screen();
  }

 private:
  Machine& machine_;
  int monitor_type_ = 0;  // 0 until detected
};

// The monitor type code 1-11; detected on the first call of the run, stored for later calls.
inline int MonitorType(DirectVideo& video) {
  return video.monitor_type();
}

// The codes the program treats as colour displays (CGA, EGA colour, VGA colour, MCGA colour,
// EGA colour with switches 1 and 2 set).
constexpr bool IsColourMonitor(int type) {
  return type == 3 || type == 5 || type == 7 || type == 9 || type == 10;
}

struct VideoState {
  int mode = 3;          // 3: 80x25 colour text; 7: 80x25 monochrome text
  int page = 0;          // the active display page
  int page_size = 4096;  // bytes per page, as the BIOS rounds 80 x 25 x 2
  int rows = TextScreen::kRows;
  int columns = TextScreen::kColumns;
};

// The video mode, active page, page size, rows and columns of the display.
VideoState VideoInfo(DirectVideo& video);

// The program never resets the mouse driver, so no pointer is ever shown and there is nothing
// to hide or show; the editor calls these around its drawing all the same, as the routines it
// was written against expect.
inline void MouseHide(DirectVideo&) {}
inline void MouseShow(DirectVideo&) {}

// An attribute from a foreground 0-31 (16-31: blinking foreground - 16) and a background 0-7.
constexpr std::uint8_t TextAttribute(int foreground, int background) {
  return MakeAttribute(foreground, background, foreground >= 16);
}

}  // namespace tovmu
