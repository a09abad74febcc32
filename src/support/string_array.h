// Routines that rearrange a run of consecutive elements of a string array in place: the sort
// the edit operation runs before saving, the shifts the editor uses to delete and insert lines,
// and the search for the last line in use. Elements change places only by swaps and moves, so no
// text is copied and nothing is allocated for the elements. Each routine takes an array of strings
// or the line array's elements (line.h), whose texts are compared the same way.
//
// A run is (array, index of its first element, count). Counts below 1 do nothing. A run that
// does not lie inside the array is refused the same way: nothing happens (LastNonEmpty gives 0),
// because these routines never stop the program.
#pragma once

#include <span>
#include <string>

#include "support/line.h"

namespace tovmu {

// Sorts array[first] .. array[first + count - 1]: ascending when direction is 0, descending for
// any other value. Bytes compare as unsigned codes; a string that begins another sorts first.
void SortStrings(std::span<std::string> array, int first, int count, int direction);
void SortStrings(std::span<Line> array, int first, int count, int direction);

// For count >= 1: the element at p moves to p + count, and p + 1 .. p + count each move one
// place down. Deleting line L of U lines in use is ShiftStringsUp(lines, L, U - L).
void ShiftStringsUp(std::span<std::string> array, int p, int count);
void ShiftStringsUp(std::span<Line> array, int p, int count);

// For count >= 1: the element at p + count comes up to p, p .. p + count - 1 each move one place
// up, and then the element at p and the spare exchange contents. count < 1 leaves the spare
// alone too. Inserting `text` at line L: ShiftStringsDown(lines, L, text, new_count - L), after
// which line L holds the text and `text` holds the empty line that came up.
void ShiftStringsDown(std::span<std::string> array, int p, std::string& spare, int count);
void ShiftStringsDown(std::span<Line> array, int p, Line& spare, int count);

// Looks at array[p], array[p - 1], ... (at most count of them) and returns count minus the
// distance from p to the first non-empty one; 0 when all are empty or count is 0. So
// LastNonEmpty(lines, N, N) on a 1-based array is the highest line <= N that holds text.
int LastNonEmpty(std::span<const std::string> array, int p, int count);
int LastNonEmpty(std::span<const Line> array, int p, int count);

}  // namespace tovmu
