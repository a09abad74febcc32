// The text screen memory: 80 x 25 cells of 16 bits, the character (code page 437) in the low
// byte and the attribute in the high byte, row after row with no gaps, plus the hardware
// cursor. Everything that draws writes here; presenting it on a terminal is the display's job.
#pragma once

#include <array>
#include <cstdint>

namespace tovmu {

using Cell = std::uint16_t;

constexpr Cell MakeCell(std::uint8_t character, std::uint8_t attribute) {
  return static_cast<Cell>(character | (attribute << 8));
}
constexpr std::uint8_t CellCharacter(Cell cell) {
  return static_cast<std::uint8_t>(cell & 0xFF);
}
constexpr std::uint8_t CellAttribute(Cell cell) {
  return static_cast<std::uint8_t>(cell >> 8);
}

// Attribute byte: bits 0-3 foreground, bits 4-6 background, bit 7 blink.
constexpr std::uint8_t MakeAttribute(int foreground, int background, bool blink = false) {
  return static_cast<std::uint8_t>((foreground & 15) | ((background & 7) << 4) | (blink ? 128 : 0));
}

struct CursorState {
  int row = 1;  // 1-based
  int column = 1;
  bool visible = false;
  // Scan lines of the cursor block, as the PC sets them (0-7 on a colour card); an underline
  // cursor is 6-7, a full block 0-7.
  int start_line = 6;
  int stop_line = 7;

  bool operator==(const CursorState&) const = default;
};

class TextScreen {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kCells = kColumns * kRows;

  TextScreen() { cells_.fill(MakeCell(' ', MakeAttribute(7, 0))); }

  // Raw memory, cell index (row - 1) * 80 + (column - 1).
  Cell* cells() { return cells_.data(); }
  const Cell* cells() const { return cells_.data(); }

  static constexpr int IndexOf(int row, int column) { return (row - 1) * kColumns + (column - 1); }

  Cell at(int row, int column) const { return cells_[IndexOf(row, column)]; }
  void set(int row, int column, Cell cell) { cells_[IndexOf(row, column)] = cell; }

  CursorState& cursor() { return cursor_; }
  const CursorState& cursor() const { return cursor_; }

  // Whether the screen may have changed since the display last showed it. Writers need not
  // call this: the display compares cells itself. It only spares a comparison when idle.
  bool operator==(const TextScreen&) const = default;

 private:
  std::array<Cell, kCells> cells_{};
  CursorState cursor_;
};

}  // namespace tovmu
