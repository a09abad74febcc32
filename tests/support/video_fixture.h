// The headless machine with the direct-video state on it, for the support routines' tests.
#pragma once

#include "harness/headless_machine.h"
#include "support/direct_video.h"

namespace tovmu::testing {

struct VideoFixture : HeadlessMachine {
  explicit VideoFixture(bool colour = true) : HeadlessMachine(colour) {}

  DirectVideo video{machine()};
};

}  // namespace tovmu::testing
