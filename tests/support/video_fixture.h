// A machine on the headless display for the support routines' tests, with the direct-video
// state on it and readers for the screen cells.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/headless_display.h"
#include "platform/machine.h"
#include "support/direct_video.h"

namespace tovmu::testing {

struct VideoFixture {
  explicit VideoFixture(bool colour = true) : display(colour), machine(display, clock) {}

  TextScreen& screen() { return machine.screen(); }

  // Characters and attributes of `length` cells from row, column on, as text (an attribute
  // byte becomes the char of the same code).
  std::string text(int row, int column, int length) {
    std::string out;
    for (int c = column; c < column + length; ++c) {
      out += static_cast<char>(CellCharacter(screen().at(row, c)));
    }
    return out;
  }
  std::string attributes(int row, int column, int length) {
    std::string out;
    for (int c = column; c < column + length; ++c) {
      out += static_cast<char>(CellAttribute(screen().at(row, c)));
    }
    return out;
  }
  std::uint8_t attribute(int row, int column) { return CellAttribute(screen().at(row, column)); }

  // Every cell a different character and attribute, so that any misplaced cell shows.
  void fill_pattern() {
    for (int k = 0; k < TextScreen::kCells; ++k) {
      screen().cells()[k] =
          MakeCell(static_cast<std::uint8_t>(33 + k % 90), static_cast<std::uint8_t>(k * 7 / 3));
    }
  }

  HeadlessDisplay display;
  ManualClock clock;
  Machine machine;
  DirectVideo video{machine};
};

}  // namespace tovmu::testing
