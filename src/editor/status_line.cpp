#include "editor/status_line.h"

#include <array>
#include <charconv>

#include "support/text_writers.h"

namespace tovmu {
namespace {

constexpr int kTypingModeColumn = 22;
// The number fields: "L" at 1, the line number from 2 to the "C" at 11, the column number from
// 12 to the typing mode at 22.
constexpr int kLineField = 2;
constexpr int kLineFieldEnd = 10;
constexpr int kColumnField = 12;
constexpr int kColumnFieldEnd = 21;
constexpr int kMessageColumn = 26;
// The cursor's field: the columns between the typing mode and "Editing: ".
constexpr int kFieldColumn = 26;
constexpr std::size_t kFieldWidth = 8;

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

// Clears columns first .. last (characters only, so the colours of the cells stay as they
// are) and writes `number` from `first` in the numbers' colours, cut at `last`.
void WriteNumberField(DirectVideo& video, std::string_view number, int first, int last) {
  const auto width = static_cast<std::size_t>(last - first) + 1;
  PrintAt(video, std::string(width, ' '), kStatusRow, first, kKeepAttribute);
  PrintAt(video, number.substr(0, width), kStatusRow, first, kStatusNumberColours);
}

}  // namespace

void StatusLine::draw_fixed_texts(std::string_view file_name, bool insert_mode) {
  if (file_name.data() != file_name_.data()) {
    file_name_ = file_name;
  }
  message_shown_ = false;
  PrintAt(video_, std::string(kStatusColumns, ' '), kStatusRow, 1, kStatusTextColours);
  PrintAt(video_, "L", kStatusRow, 1, kStatusTextColours);
  PrintAt(video_, "C", kStatusRow, 11, kStatusTextColours);
  show_typing_mode(insert_mode);
  std::string editing = "Editing: ";
  editing += file_name;
  PrintAt(video_, editing, kStatusRow, 35, kStatusTextColours);
  PrintAt(video_, "Alt-H=Help", kStatusRow, 69, kStatusTextColours);
  PrintAt(video_, "ESC=Exit", kStatusRow, 59, kStatusTextColours);
}

void StatusLine::show_typing_mode(bool insert_mode) {
  const char* shown = !insert_mode ? "   " : field_lock_ ? "FLD" : "INS";
  PrintAt(video_, shown, kStatusRow, kTypingModeColumn, kStatusTextColours);
}

void StatusLine::show_field(std::string_view text) {
  if (message_shown_) {
    return;
  }
  std::string field(text.substr(0, kFieldWidth));
  field.resize(kFieldWidth, ' ');
  // Blank, the columns are the fixed texts' background, as they are with no field shown.
  PrintAt(video_, field, kStatusRow, kFieldColumn,
          text.empty() ? kStatusTextColours : kStatusNumberColours);
}

void StatusLine::show_position(int line, int column) {
  std::array<char, 32> field;
  WriteNumberField(video_, NumberField(field, line, 3), kLineField, kLineFieldEnd);
  WriteNumberField(video_, NumberField(field, column, 5), kColumnField, kColumnFieldEnd);
}

void StatusLine::show_message(std::string_view message) {
  const auto width = static_cast<std::size_t>(kStatusColumns - kMessageColumn) + 1;
  std::string text(1, ' ');
  text += message;
  text.resize(width, ' ');
  PrintAt(video_, text, kStatusRow, kMessageColumn, kStatusTextColours);
  message_shown_ = true;
}

}  // namespace tovmu
