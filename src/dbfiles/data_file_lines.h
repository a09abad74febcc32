// A database's data file as the edit operation holds it: loaded whole into the line array with
// room to grow, and saved back in the form the door reads. The screens around them are the
// edit operation's (edit_database.cpp).
//
// Saved form, line by line over the whole array: each line blank-padded or cut to exactly
// kSavedLineLength characters, followed by CR LF; a line whose first ten characters are all
// blanks (an empty line included) is left out. A CR, LF or DOS end-of-file mark (26) inside a
// line is saved as a blank, since reading the file again would split the line there or end the
// file, shifting every later record.
#pragma once

#include <string>
#include <string_view>

#include "files/file_error.h"
#include "shell/session.h"
#include "support/line_array.h"

namespace tovmu {

constexpr int kSavedLineLength = 79;
// Spare lines after the loaded ones, the operator's room for new lines.
constexpr int kSpareLines = 100;

enum class LoadOutcome {
  kLoaded,      // the file's lines, then kSpareLines empty ones
  kNewFile,     // no such file: kSpareLines - 1 empty lines, and saving creates it
  kUnreadable,  // the file exists but cannot be read whole; the array is left empty
};

struct LoadResult {
  LoadOutcome outcome = LoadOutcome::kLoaded;
  std::string cause;  // for kUnreadable: why, naming the file
};

// Sizes the array to the file's line count + kSpareLines and fills it with the file's lines,
// as they are (no length limit, nothing trimmed). The quit key is noticed while it reads.
LoadResult LoadDataFile(Session& session, std::string_view name, LineArray& lines);

// Replaces each line of the array by its saved form, in place, and returns how many lines held
// a code that the saved form writes as a blank.
int ToSavedForm(LineArray& lines);

// Writes the array, already in its saved form, to the file as a whole: beside it under a
// temporary name, flushed to disk and renamed over it only when complete, so a failure leaves
// the old file as it was.
FileStatus WriteDataFile(std::string_view name, const LineArray& lines);

}  // namespace tovmu
