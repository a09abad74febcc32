// The direct text writers: characters stored straight into screen memory, one cell after
// another, without moving the cursor and without the console's colours, print region or
// scrolling (those are the console's, shell/console.h). The editor draws with these.
//
// Shared rules: an attribute is taken as its low byte; kKeepAttribute (255, the low byte of -1)
// writes the character bytes only and leaves each cell's attribute as it is. Text is not
// clipped at the right edge: cells are consecutive, so a text that passes column 80 goes on in
// the first columns of the next row. Cells that would fall outside screen memory (before the
// first cell or after the last) are not written, so a wrong position can never write past it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "support/direct_video.h"
#include "support/line.h"

namespace tovmu {

// Writes the text from row, column (1-based) on. An empty text writes nothing.
void PrintAt(DirectVideo& video, std::string_view text, int row, int column, int attribute);

// Writes the text from the cursor's position on; the cursor stays where it is.
void PrintAtCursor(DirectVideo& video, std::string_view text, int attribute);

// Writes `row_count` (low byte) screen rows from the cursor's position down, one per element
// array[first], array[first + 1], ...: each row shows the element's characters start ..
// start + width - 1 (start 1-based), a blank for every position outside the element's text.
// Each row begins in the cell below the previous row's first cell; an element the array does
// not have shows as an empty one. The cursor stays where it is.
void PrintLines(DirectVideo& video, std::span<const std::string> array, int first, int row_count,
                int start, int width, int attribute);
void PrintLines(DirectVideo& video, std::span<const Line> array, int first, int row_count,
                int start, int width, int attribute);

}  // namespace tovmu
