/*
 * Stores cells straight into the machine's screen, working from a row and column of its own. The
 * private helpers move only that pair; the public calls that use them copy it to the screen's
 * cursor before they return. The region set by view_print bounds clearing and scrolling, while
 * locate may go anywhere on the screen. Key and clock calls pass through to the machine.
 */
#include "shell/console.h"

#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>

#include "files/number_format.h"

namespace tovmu {
namespace {

constexpr int kZoneWidth = 14;
constexpr int kLastZoneStart = 71;

int Clamp(int value, int low, int high) {
  return std::max(low, std::min(value, high));
}

}  // namespace

void Console::colour(int foreground, int background) {
  machine_.step();
  // Bit 4 is kept because it carries the blink: 20 means colour 4 blinking, which attribute()
  // splits into 20 & 15 = 4 and the blink flag.
  foreground_ = foreground & 31;
  background_ = background & 7;
}

std::uint8_t Console::attribute() const {
  return MakeAttribute(foreground_ & 15, background_, foreground_ >= 16);
}

void Console::view_print(int top, int bottom) {
  machine_.step();
  top_ = Clamp(top, 1, TextScreen::kRows);
  // Clamped against the top already corrected, so the region always has at least one row: 24 to 3
  // becomes 24 to 24.
  bottom_ = Clamp(bottom, top_, TextScreen::kRows);
  row_ = top_;
  column_ = 1;
  machine_.screen().cursor().row = row_;
  machine_.screen().cursor().column = column_;
}

void Console::cls() {
  machine_.step();
  Cell blank = MakeCell(' ', attribute());
  Cell* cells = machine_.screen().cells();
  // The end is exclusive. With the region's bottom at row 25 it is index 2000, one past the last
  // cell.
  std::fill(cells + TextScreen::IndexOf(top_, 1), cells + TextScreen::IndexOf(bottom_ + 1, 1),
            blank);
  locate(top_, 1);
}

void Console::locate(std::optional<int> row, std::optional<int> column) {
  machine_.step();
  if (row) {
    // Limited by the screen, not by the print region, so the cursor can be placed on rows above or
    // below the region.
    row_ = Clamp(*row, 1, TextScreen::kRows);
  }
  if (column) {
    column_ = Clamp(*column, 1, TextScreen::kColumns);
  }
  machine_.screen().cursor().row = row_;
  machine_.screen().cursor().column = column_;
}

void Console::show_cursor(bool visible) {
  machine_.step();
  machine_.screen().cursor().visible = visible;
}

void Console::cursor_shape(int start_line, int stop_line) {
  machine_.step();
  machine_.screen().cursor().start_line = start_line;
  machine_.screen().cursor().stop_line = stop_line;
}

void Console::scroll_region_up() {
  Cell* cells = machine_.screen().cells();
  Cell* first = cells + TextScreen::IndexOf(top_, 1);
  Cell* last_row = cells + TextScreen::IndexOf(bottom_, 1);
  // The ranges overlap, but the target lies before the source, so a forward copy reads each cell
  // before overwriting it. In a region of one row nothing is copied and the fill alone blanks it.
  std::copy(first + TextScreen::kColumns, last_row + TextScreen::kColumns, first);
  std::fill(last_row, last_row + TextScreen::kColumns, MakeCell(' ', attribute()));
}

void Console::new_line() {
  column_ = 1;
  // Only the region's last row scrolls. A cursor placed below the region moves down row by row and
  // then stays on row 25.
  if (row_ == bottom_) {
    scroll_region_up();
  } else if (row_ < TextScreen::kRows) {
    ++row_;
  }
}

void Console::put_glyph(std::uint8_t character) {
  switch (character) {
    case control_code::kBeep:
      machine_.beep();
      return;
    case control_code::kCursorRight:
      // Movement codes store no cell and never scroll: at column 80 of the region's last row this
      // one leaves the cursor where it is.
      if (column_ < TextScreen::kColumns) {
        ++column_;
      } else if (row_ < bottom_) {
        column_ = 1;
        ++row_;
      }
      return;
    case control_code::kCursorLeft:
      if (column_ > 1) {
        --column_;
      } else if (row_ > top_) {
        column_ = TextScreen::kColumns;
        --row_;
      }
      return;
    case control_code::kCursorUp:
      if (row_ > top_) {
        --row_;
      }
      return;
    case control_code::kCursorDown:
      if (row_ < bottom_) {
        ++row_;
      }
      return;
    default:
      break;
  }
  // A glyph in column 80 wraps at once, so filling the last cell of the region's last row scrolls
  // the region.
  machine_.screen().set(row_, column_, MakeCell(character, attribute()));
  if (column_ < TextScreen::kColumns) {
    ++column_;
  } else {
    new_line();
  }
}

bool Console::fits_plainly(std::string_view text) const {
  // The cursor must still have a column on this row afterwards. From column 1, 79 characters fit
  // (1 + 79 = 80), but 80 characters need the wrap in put_glyph.
  if (column_ + static_cast<int>(text.size()) > TextScreen::kColumns) {
    return false;
  }
  for (char c : text) {
    auto code = static_cast<std::uint8_t>(c);
    if (code == control_code::kBeep ||
        (code >= control_code::kCursorRight && code <= control_code::kCursorDown)) {
      return false;
    }
  }
  return true;
}

void Console::print(std::string_view text) {
  machine_.step();
  if (fits_plainly(text)) {
    // The common case, a text that stays on its row: straight into the cells. The index
    // builder's per-line counter takes this path.
    Cell* cell = machine_.screen().cells() + TextScreen::IndexOf(row_, column_);
    std::uint16_t high = static_cast<std::uint16_t>(attribute() << 8);
    for (char c : text) {
      *cell++ = static_cast<Cell>(high | static_cast<std::uint8_t>(c));
    }
    column_ += static_cast<int>(text.size());
  } else {
    for (char c : text) {
      put_glyph(static_cast<std::uint8_t>(c));
    }
  }
  machine_.screen().cursor().row = row_;
  machine_.screen().cursor().column = column_;
}

void Console::print_line(std::string_view text) {
  print(text);
  // The line ends even if the text has just wrapped: 80 glyphs from column 1 leave an empty row
  // after them.
  new_line();
  machine_.screen().cursor().row = row_;
  machine_.screen().cursor().column = column_;
}

void Console::print_integer(long value) {
  IntegerText text;
  print(std::string_view(text.data(), FormatInteger(value, text)));
}

void Console::clear_rows(int row, int count) {
  locate(row, 1);
  // A negative count is taken as 0, which would otherwise turn into a huge unsigned length.
  print(std::string(static_cast<std::size_t>(std::max(count, 0)) * TextScreen::kColumns, ' '));
}

void Console::clear_to_row_end() {
  machine_.step();
  for (int column = column_; column <= TextScreen::kColumns; ++column) {
    machine_.screen().set(row_, column, MakeCell(' ', attribute()));
  }
}

void Console::tab(int column) {
  column = Clamp(column, 1, TextScreen::kColumns);
  // After the line ends the column is 1, so the subtraction below cannot go negative: tab(10) from
  // column 20 prints 9 blanks on the next line.
  if (column_ > column) {
    print_line();
  }
  print(std::string(static_cast<std::size_t>(column - column_), ' '));
}

void Console::next_print_zone() {
  // From column 20, 19 / 14 = 1, so the next zone starts at 2 * 14 + 1 = 29. From column 71 the
  // result is 85, past the last zone, and a new line starts instead.
  int next = ((column_ - 1) / kZoneWidth + 1) * kZoneWidth + 1;
  if (next > kLastZoneStart) {
    print_line();
    return;
  }
  print(std::string(static_cast<std::size_t>(next - column_), ' '));
}

void Console::beep() {
  machine_.step();
  machine_.beep();
}

std::optional<Key> Console::inkey() {
  return machine_.poll_key();
}

Key Console::wait_key(AltKeysInUse alt_keys_in_use) {
  return machine_.wait_key(alt_keys_in_use);
}

Key Console::wait_key(const KeyReading& reading) {
  return machine_.wait_key(reading);
}

void Console::set_bracketed_paste(bool on) {
  machine_.display().set_bracketed_paste(on);
}

std::optional<Key> Console::wait_key_for(std::chrono::milliseconds timeout,
                                         const KeyReading& reading) {
  return machine_.wait_key_for(timeout, reading);
}

bool Console::key_waiting() {
  return machine_.peek_key().has_value();
}

std::chrono::nanoseconds Console::now() const {
  return machine_.now();
}

void Console::set_quit_trap(bool on) {
  // Set before the step, so that this step already runs under the new setting.
  machine_.keyboard().set_quit_trap(on);
  machine_.step();
}

std::size_t Console::free_string_space() const {
  // Texts live on the heap, which can grow until the address-space limit or the free memory
  // runs out, whichever comes first.
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long page_size = sysconf(_SC_PAGESIZE);
  // sysconf reports failure as -1; an unknown figure counts as no memory available.
  std::size_t available =
      pages > 0 && page_size > 0 ? static_cast<std::size_t>(pages) * page_size : 0;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    available = std::min<std::size_t>(available, limit.rlim_cur);
  }
  return available;
}

}  // namespace tovmu
