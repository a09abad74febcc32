// The ruler that F2 shows above the window: the database's heading on the row under the status
// line, each field's columns in one of two alternating colours so that the boundaries show where
// the heading is blank, the columns past the record's width and past the saved line's width
// marked, all following the window's sideways scroll; and the name of the cursor's field that
// the status line shows beside it. What the keys do with the ruler is field_keys.h's; the
// fields themselves are field_layout.h's.
#pragma once

#include <string>

#include "editor/field_layout.h"
#include "support/direct_video.h"

namespace tovmu {

// The ruler's colours for a window whose text is in `text_attribute`. On a coloured background
// (the colour display's light grey on blue): black on cyan and black on green for the fields,
// black on brown past the record, white on red past the saved width. On black (the monochrome
// display's): reverse and bright for the fields, which a terminal without colours still tells
// apart, and the window's own colours past the record and the saved width, where the marks'
// characters tell them apart.
struct RulerColours {
  int odd_field;
  int even_field;
  int past_record;
  int past_saved;
};
RulerColours RulerColoursFor(int text_attribute);

// The colour of text past the saved width (kSavedLineLength, files/saved_line_form.h) while
// the ruler shows: light red on the window's background.
int CutTextColour(int text_attribute);

// A blank of the heading past the record's width shows as this, past the saved width as that.
constexpr char kPastRecordMark = '\xFA';  // middle dot
constexpr char kPastSavedMark = '\xB0';   // light shade

// Draws the ruler on screen row `row`, columns 1-80, for text column `first_col` in the first.
void DrawRuler(DirectVideo& video, int row, const FieldLayout& fields, int first_col,
               int text_attribute);

// "F2 21-70" for a column in the second field of columns 21-70, "past" beyond the record.
std::string FieldName(const FieldLayout& fields, int column);

}  // namespace tovmu
