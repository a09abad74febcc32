/*
 * Draws the heading as one screen row coloured by field, and names the field at a column for the
 * status line. Each cell's text column follows from first_col, so the ruler shifts sideways with
 * the window and its colours change where the fields do.
 */
#include "editor/field_ruler.h"

#include <array>

#include "files/saved_line_form.h"
#include "platform/text_screen.h"
#include "support/text_writers.h"

namespace tovmu {
namespace {

constexpr int kLightRed = 0x0C;

}  // namespace

RulerColours RulerColoursFor(int text_attribute) {
  // Bits 4 to 6 of a text attribute hold the background, so this picks the first set for any
  // background but black.
  if ((text_attribute & 0x70) != 0) {
    return {.odd_field = 0x30, .even_field = 0x20, .past_record = 0x60, .past_saved = 0x4F};
  }
  return {.odd_field = 0x70, .even_field = 0x0F, .past_record = 0x07, .past_saved = 0x07};
}

int CutTextColour(int text_attribute) {
  // Keeps the background half and replaces the foreground: 0x1F becomes 0x1C.
  return (text_attribute & 0xF0) | kLightRed;
}

void DrawRuler(DirectVideo& video, int row, const FieldLayout& fields, int first_col,
               int text_attribute) {
  const RulerColours colours = RulerColoursFor(text_attribute);
  const std::string& heading = fields.heading();
  // The cells go out in runs of one colour, one write each.
  std::string run;
  int run_colour = -1;
  int run_start = 1;
  for (int screen_column = 1; screen_column <= TextScreen::kColumns; ++screen_column) {
    const int column = first_col + screen_column - 1;
    const bool in_heading = column <= static_cast<int>(heading.size());
    char c = in_heading ? heading[static_cast<std::size_t>(column - 1)] : ' ';
    int colour = 0;
    // Tested before the field, so a column past the saved length gets this colour even when a
    // field covers it. The marks replace only blanks; heading characters stay readable.
    if (column > kSavedLineLength) {
      colour = colours.past_saved;
      c = c == ' ' ? kPastSavedMark : c;
    } else if (const int field = fields.field_at(column); field == 0) {
      colour = colours.past_record;
      c = c == ' ' ? kPastRecordMark : c;
    } else {
      colour = field % 2 == 1 ? colours.odd_field : colours.even_field;
    }
    if (colour != run_colour && !run.empty()) {
      PrintAt(video, run, row, run_start, run_colour);
      run.clear();
    }
    if (run.empty()) {
      run_start = screen_column;
      run_colour = colour;
    }
    run += c;
  }
  // The loop writes a run only when the colour changes, so the last one is still waiting here.
  PrintAt(video, run, row, run_start, run_colour);
}

// With widths 10 and 5, column 12 gives "F2 11-15".
std::string FieldName(const FieldLayout& fields, int column) {
  const int field = fields.field_at(column);
  if (field == 0) {
    return "past";
  }
  // Appended piece by piece: GCC 12 at -O3 takes `"F" + std::to_string(...)` for an
  // overlapping copy (a -Wrestrict false positive).
  std::string name = "F";
  name += std::to_string(field);
  name += ' ';
  name += std::to_string(fields.start_of(field));
  name += '-';
  name += std::to_string(fields.end_of(field));
  return name;
}

}  // namespace tovmu
