// The range of the program's integers. Numbers in the configuration file and the line numbers
// in the primary index are the 16-bit integers of the PC BASIC the door was written in, so one
// range serves the readers, the index builder and their messages.
#pragma once

#include <cstdint>
#include <limits>

namespace tovmu {

constexpr int kLowestInteger = std::numeric_limits<std::int16_t>::min();
constexpr int kHighestInteger = std::numeric_limits<std::int16_t>::max();

}  // namespace tovmu
