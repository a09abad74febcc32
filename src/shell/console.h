// The console services the program draws with: colours, the print region and its scrolling,
// the cursor, printing with wrap and the cursor-left character, tabs and print zones, integers,
// beep, key poll and wait, and the quit-key trap. All output is stored into the screen memory of
// the machine; every call is a step of the program, so F1 is noticed at each of them.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/key.h"
#include "platform/machine.h"

namespace tovmu {

// The codes that print() obeys instead of showing their glyphs.
namespace control_code {
constexpr char kBeep = 7;
constexpr char kCursorRight = 28;
constexpr char kCursorLeft = 29;
constexpr char kCursorUp = 30;
constexpr char kCursorDown = 31;
}  // namespace control_code

class Console {
 public:
  explicit Console(Machine& machine) : machine_(machine) {}

  Machine& machine() { return machine_; }

  // Colours for all later output and clearing: foreground 0-15 (16-31 blink), background 0-7.
  void colour(int foreground, int background);
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  std::uint8_t attribute() const;

  // The print region, rows top to bottom; the cursor goes to its first row, column 1.
  void view_print(int top, int bottom);

  // Blanks the print region in the current colours; cursor to its first row, column 1.
  void cls();

  // Cursor to a row and/or a column; an omitted one stays.
  void locate(std::optional<int> row, std::optional<int> column);
  void show_cursor(bool visible);
  // Cursor shape by scan lines, as the PC sets them (0-7 on a colour card).
  void cursor_shape(int start_line, int stop_line);
  int row() const { return row_; }
  int column() const { return column_; }

  // Prints text at the cursor in the current colours. Text reaching column 80 goes on at
  // column 1 of the next row; past the region's last row the region scrolls up. Codes 28-31
  // move the cursor (right, left, up, down) and 7 beeps; every other code is shown as its
  // glyph.
  void print(std::string_view text);
  // The same, then ends the line (cursor to column 1 of the next row, scrolling at the end).
  void print_line(std::string_view text = {});
  // An integer as "-" or a blank, the digits, a blank.
  void print_integer(long value);
  // Blanks `count` whole rows from column 1 of `row` in the current colours, exactly as printing
  // count x 80 blanks there would: the cursor ends at column 1 of the row after them, and rows
  // past the region's end scroll it up.
  void clear_rows(int row, int count);
  // Blanks the cells from the cursor to the row's last column in the current colours; the
  // cursor stays, so nothing scrolls even on the region's last row.
  void clear_to_row_end();
  // Blanks up to the given column of the line (the next line when the cursor is beyond it).
  void tab(int column);
  // To the next of the columns 1, 15, 29, 43, 57, 71; column 1 of the next line beyond 71.
  void next_print_zone();

  void beep();

  // Key poll: a waiting key or nothing. Key wait: blocks for one key; a caller that has a use
  // for some Alt keys names them, so that they come whole when they arrive in a burst
  // (keyboard.h). Everywhere else such a burst is Esc and its character. Pasted keys reach
  // only a reader whose KeyReading takes them.
  std::optional<Key> inkey();
  Key wait_key(AltKeysInUse alt_keys_in_use = {});
  Key wait_key(const KeyReading& reading);
  // Bracketed paste on the terminal (pastes then arrive as pasted keys, key.h) while `on`.
  void set_bracketed_paste(bool on);
  // A key wait that gives up after `timeout`: the key, or nothing. Whether a key is waiting
  // now, without taking it. The time the program sees, for work done after a while without
  // keys.
  std::optional<Key> wait_key_for(std::chrono::milliseconds timeout, const KeyReading& reading);
  bool key_waiting();
  std::chrono::nanoseconds now() const;

  // The quit-key trap: while on, F1 ends the program at its next step.
  void set_quit_trap(bool on);

  // Bytes still available for texts. The editor's memory check after each typed key asks it.
  std::size_t free_string_space() const;

 private:
  // Whether the text has no control codes and ends before column 80 (no wrap, no scroll).
  bool fits_plainly(std::string_view text) const;
  void put_glyph(std::uint8_t character);
  void new_line();
  void scroll_region_up();

  Machine& machine_;
  int foreground_ = 7;
  int background_ = 0;
  int top_ = 1;
  int bottom_ = TextScreen::kRows;
  int row_ = 1;
  int column_ = 1;
};

}  // namespace tovmu
