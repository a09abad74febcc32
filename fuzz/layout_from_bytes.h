// A database's field layout from four bytes of a fuzz input, for the targets that build or check
// derived files: field count 1-5, widths 1-30 (together within 79), two index fields. Any four
// bytes give a layout the configuration reader would accept.
#pragma once

#include <cstddef>
#include <cstdint>

#include "catalogue/catalogue.h"

namespace tovmu::fuzzing {

inline CatalogueEntry LayoutFrom(const std::uint8_t* data) {
  CatalogueEntry entry;
  entry.field_count = 1 + data[0] % 5;
  int remaining = 79;
  for (int k = 1; k <= entry.field_count; ++k) {
    int room = remaining - (entry.field_count - k);  // leave at least 1 for each later field
    int width = 1 + (data[1] * k + data[2]) % 30;
    entry.field_width[static_cast<std::size_t>(k - 1)] = width < room ? width : room;
    remaining -= entry.field_width[static_cast<std::size_t>(k - 1)];
  }
  entry.index_field_1 = 1 + data[3] % entry.field_count;
  entry.index_field_2 = 1 + (data[3] / 16) % entry.field_count;
  return entry;
}

}  // namespace tovmu::fuzzing
