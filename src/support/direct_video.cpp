/*
 * Caches the detected monitor type and derives the video mode from it.
 */
#include "support/direct_video.h"

namespace tovmu {

int DirectVideo::monitor_type() {
  if (monitor_type_ == 0) {
    monitor_type_ = machine_.has_colour() ? kMonitorVgaColour : kMonitorVgaMonochrome;
  }
  return monitor_type_;
}

VideoState VideoInfo(DirectVideo& video) {
  VideoState state;
  // Type 6 gives mode 7, but type 7 gives mode 3.
  state.mode = video.monitor_type() == kMonitorVgaMonochrome ? 7 : 3;
  return state;
}

}  // namespace tovmu
