#include "editor/status_line.h"

#include <array>
#include <charconv>

#include "support/text_writers.h"

namespace tovmu {
namespace {

constexpr int kStatusRow = 1;
constexpr int kTextColours = 0x74;    // red on light grey
constexpr int kNumberColours = 0x70;  // black on light grey
constexpr int kTypingModeColumn = 22;

// One blank, the decimal digits, then `trailing` blanks, in `out`; returns the text.
std::string_view NumberField(std::array<char, 32>& out, int value, int trailing) {
  char* p = out.data();
  *p++ = ' ';
  p = std::to_chars(p, out.data() + 16, value).ptr;
  for (int k = 0; k < trailing; ++k) {
    *p++ = ' ';
  }
  return std::string_view(out.data(), static_cast<std::size_t>(p - out.data()));
}

}  // namespace

void StatusLine::draw_fixed_texts(std::string_view file_name, bool insert_mode) {
  PrintAt(video_, std::string(80, ' '), kStatusRow, 1, kTextColours);
  PrintAt(video_, "L", kStatusRow, 1, kTextColours);
  PrintAt(video_, "C", kStatusRow, 11, kTextColours);
  show_typing_mode(insert_mode);
  std::string editing = "Editing: ";
  editing += file_name;
  PrintAt(video_, editing, kStatusRow, 35, kTextColours);
  PrintAt(video_, "Alt-H=Help", kStatusRow, 69, kTextColours);
  PrintAt(video_, "ESC=Exit", kStatusRow, 59, kTextColours);
}

void StatusLine::show_typing_mode(bool insert_mode) {
  PrintAt(video_, insert_mode ? "INS" : "   ", kStatusRow, kTypingModeColumn, kTextColours);
}

void StatusLine::show_position(int line, int column) {
  std::array<char, 32> field;
  PrintAt(video_, NumberField(field, line, 3), kStatusRow, 2, kNumberColours);
  PrintAt(video_, NumberField(field, column, 5), kStatusRow, 12, kNumberColours);
}

}  // namespace tovmu
