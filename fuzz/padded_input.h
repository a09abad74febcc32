// An input shorter than a target's header, read as if zero bytes followed it: even the empty
// input that libFuzzer starts a run without seeds with then reaches the code, and libFuzzer,
// which gives up on a target whose first inputs reach nothing, goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tovmu::fuzzing {

// Makes `data` and `size` at least `header` bytes (the bytes after the input's own are 0).
inline void PadToHeader(const std::uint8_t*& data, std::size_t& size, std::size_t header) {
  static std::vector<std::uint8_t> padded;
  if (size >= header) {
    return;
  }
  padded.assign(data, data + size);
  padded.resize(header, 0);
  data = padded.data();
  size = header;
}

}  // namespace tovmu::fuzzing
