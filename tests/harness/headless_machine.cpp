/*
 * Forwards scripted keys to the headless display and reads results back from the machine's screen,
 * cell by cell. Each cell packs a character and an attribute, which the readers unpack separately;
 * the two dumps join these readings into one string for the whole screen.
 */
#include "harness/headless_machine.h"

namespace tovmu::testing {

HeadlessMachine& HeadlessMachine::type(std::string_view text) {
  display_.type(text);
  return *this;
}

HeadlessMachine& HeadlessMachine::press(Key key) {
  display_.press(key);
  return *this;
}

HeadlessMachine& HeadlessMachine::answer(std::string_view text) {
  display_.type(text);
  display_.press(keys::kEnter);
  return *this;
}

std::string HeadlessMachine::text(int row, int column, int length) const {
  std::string out;
  for (int c = column; c < column + length; ++c) {
    out += static_cast<char>(CellCharacter(screen().at(row, c)));
  }
  return out;
}

std::string HeadlessMachine::attributes(int row, int column, int length) const {
  std::string out;
  for (int c = column; c < column + length; ++c) {
    out += static_cast<char>(CellAttribute(screen().at(row, c)));
  }
  return out;
}

std::uint8_t HeadlessMachine::attribute(int row, int column) const {
  return CellAttribute(screen().at(row, column));
}

std::string HeadlessMachine::dump() const {
  std::string out;
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    std::string line = row(r);
    // For a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole line is
    // erased and only its line end remains.
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
  }
  return out;
}

std::string HeadlessMachine::attribute_dump() const {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    for (int c = 1; c <= TextScreen::kColumns; ++c) {
      std::uint8_t a = attribute(r, c);
      out += kHex[a >> 4];
      out += kHex[a & 15];
    }
    out += '\n';
  }
  return out;
}

void HeadlessMachine::fill_pattern() {
  for (int k = 0; k < TextScreen::kCells; ++k) {
    // Characters run from 33 to 122, so no cell is blank; cell 90 repeats character 33 but has
    // attribute 210 where cell 0 has 0.
    screen().cells()[k] =
        MakeCell(static_cast<std::uint8_t>(33 + k % 90), static_cast<std::uint8_t>(k * 7 / 3));
  }
}

}  // namespace tovmu::testing
