// The product line the benchmarks edit and view: one of the door's data-file lines, fields in
// fixed columns, the same for the in-process editor benchmarks and the terminal's byte count.
#pragma once

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

namespace tovmu::bench {

// A data-file line in fixed columns, 79 characters, like the door's product lines. It ends in
// a non-blank, so that trimming on leaving it never changes it.
inline std::string ProductLine(int k) {
  static const char* kMakers[] = {"ACME TOOLS", "BAYSIDE AUDIO", "CORTEX", "DELTA MARINE"};
  char line[128];
  std::snprintf(line, sizeof line, "%-20s%-9s MODEL-%05d STOCK     $%8d.%02d  %-17s",
                kMakers[k % 4], "Widget", k % 100000, k % 10000, k % 100,
                k % 2 ? "in stock" : "special order");
  std::string text(line, 79);
  text.back() = '#';
  return text;
}

// A product line as typed data varies: one of a dozen makers, an item of two to five words,
// its number, and a price, in the fixed columns of the door's default layout (20, 50 and 9:
// 79 characters, as the edit saves them), so that neighbouring lines share little more than
// the blanks between their fields. The same k gives the same line.
inline std::string VariedProductLine(int k) {
  static const char* const kMakers[] = {
      "ACME TOOLS",    "BAYSIDE AUDIO", "CORTEX",          "DELTA MARINE", "EVERGREEN", "FULCRUM",
      "GRANITE WORKS", "HALCYON",       "IRONBARK SUPPLY", "JUNIPER LABS", "KESTREL",   "LUMEN"};
  static const char* const kWords[] = {
      "cable",    "adapter", "bracket", "sealed", "bearing", "modem",  "card",  "serial",
      "parallel", "switch",  "panel",   "mount",  "steel",   "copper", "kit",   "gasket",
      "relay",    "fuse",    "socket",  "hinge",  "spare",   "pump",   "valve", "printer"};
  unsigned seed = static_cast<unsigned>(k) * 2654435761u;
  auto next = [&seed](unsigned below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % below;
  };
  std::string line = kMakers[next(std::size(kMakers))];
  line.resize(20, ' ');
  std::string item;
  for (unsigned words = 2 + next(4); words > 0; --words) {
    item += item.empty() ? "" : " ";
    item += kWords[next(std::size(kWords))];
  }
  item += " " + std::to_string(k);
  item.resize(std::min<std::size_t>(item.size(), 40));
  line += item;
  line.resize(70, ' ');
  char price[16];
  std::snprintf(price, sizeof price, "%6u.%02u", next(5000), next(100));
  line += price;
  return line;
}

}  // namespace tovmu::bench
