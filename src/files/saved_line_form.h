// The form a data file's line is saved in, and what that form does to the line's text, held once
// for the two that need it: the save, which writes the form (doorfiles/data_file_lines.h), and
// the editor's F4, which finds the lines the form would change before they are saved
// (editor/problem_lines.h).
//
// A line is saved as its first kSavedLineLength characters, blank-padded, followed by CR LF. A
// CR, LF or DOS end-of-file mark among them is saved as a blank, since reading the file again
// would split the line there or end the file, shifting every later record. A line whose first
// kBlankPrefix characters are then all blanks (an empty line included) is left out.
#pragma once

#include <string_view>

#include "files/line_end_scan.h"

namespace tovmu {

constexpr int kSavedLineLength = 79;
constexpr int kBlankPrefix = 10;

// Whether the save writes a blank in place of this character.
constexpr bool IsSavedAsBlank(char c) {
  return c == kCarriageReturn || c == kLineFeed || c == kEndOfFileMark;
}

// Whether `text` holds a character that is saved as a blank.
bool HoldsCodeSavedAsBlank(std::string_view text);

// What the save does to the text of one line. Columns count from 1; 0 means none.
struct SavedLineLoss {
  // The line holds text but its first kBlankPrefix characters are blanks (or saved as blanks):
  // it is not written at all. `text_column` is then its first column of text, the first that is
  // no blank and is not saved as one, or past kSavedLineLength the first that is no blank.
  bool left_out = false;
  int text_column = 0;
  // For a line that is written: the first column past kSavedLineLength that is not a blank
  // (from there on the line is cut away), and the first column up to kSavedLineLength holding
  // a character saved as a blank.
  int cut_column = 0;
  int blanked_column = 0;

  bool any() const { return left_out || cut_column != 0 || blanked_column != 0; }
};

// What the save does to `line`; O(the line).
SavedLineLoss SavedLineLossOf(std::string_view line);

}  // namespace tovmu
