// A machine on the headless display, for the tests of every layer: keys scripted in, screen
// cells read back. The whole-program runner (headless_program.h) builds on it; the tests of the
// layers below the program use it alone, so they link nothing above their own layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "harness/headless_display.h"
#include "platform/clock.h"
#include "platform/machine.h"

namespace tovmu::testing {

class HeadlessMachine {
 public:
  explicit HeadlessMachine(bool colour = true) : display_(colour), machine_(display_, clock_) {}
  HeadlessMachine(const HeadlessMachine&) = delete;
  HeadlessMachine& operator=(const HeadlessMachine&) = delete;

  HeadlessDisplay& display() { return display_; }
  ManualClock& clock() { return clock_; }
  Machine& machine() { return machine_; }
  TextScreen& screen() { return machine_.screen(); }
  const TextScreen& screen() const { return machine_.screen(); }

  // Scripting: typed text, single keys, a line of text followed by Enter.
  HeadlessMachine& type(std::string_view text);
  HeadlessMachine& press(Key key);
  HeadlessMachine& answer(std::string_view text);

  // Screen reading, rows and columns from 1. Characters are code-page-437 bytes; in
  // attributes() each attribute byte becomes the char of the same code.
  std::string text(int row, int column, int length) const;
  std::string row(int row) const { return text(row, 1, TextScreen::kColumns); }
  std::string attributes(int row, int column, int length) const;
  std::uint8_t attribute(int row, int column) const;
  int foreground(int row, int column) const { return attribute(row, column) & 15; }
  int background(int row, int column) const { return (attribute(row, column) >> 4) & 7; }
  // The rows with trailing blanks cut, each ended by '\n': a readable golden screen.
  std::string dump() const;
  // The attributes of every row as two hexadecimal digits a cell, each row ended by '\n'.
  std::string attribute_dump() const;
  int beeps() const { return display_.beeps(); }

  // Every cell a different character and attribute, so that any misplaced cell shows.
  void fill_pattern();

 private:
  HeadlessDisplay display_;
  ManualClock clock_;
  Machine machine_;
};

}  // namespace tovmu::testing
