#include "support/direct_video.h"

namespace tovmu {

int DirectVideo::monitor_type() {
  if (monitorType_ == 0) {
    monitorType_ = machine_.has_colour() ? kMonitorVgaColour : kMonitorVgaMonochrome;
  }
  return monitorType_;
}

VideoState VideoInfo(DirectVideo& video) {
  VideoState state;
  state.mode = video.monitor_type() == kMonitorVgaMonochrome ? 7 : 3;
  return state;
}

}  // namespace tovmu
