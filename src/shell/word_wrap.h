// Messages in whole words: a text broken into screen rows between words, and printed on rows
// written across their whole width, so no word is cut at column 80 and nothing of what stood on
// those rows before is left beside it. Every message that is not one of the fixed screens' own
// texts goes through here; the pause and the key after a message are message_screen.h's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/console.h"

namespace tovmu {

// The text's rows of at most `width` characters (a width below 1 counts as 1). A row ends at
// the last blank that lets it fit; the blanks at a break belong to neither row. A word longer
// than a whole row (a long path) is cut at the row's end, since nothing else can show it. A line
// feed in the text starts a new row. Blanks inside a row and at the text's start are kept. An
// empty text is one empty row.
std::vector<std::string> WrapWords(std::string_view text, int width = TextScreen::kColumns);

// Where print_wrapped leaves the cursor.
enum class RowEnd {
  kNextRow,   // column 1 of the row after the text, as print_line leaves it
  kAfterText  // after the text's last character, on its last row
};

// Prints the text from column 1 of the cursor's row, broken by WrapWords into rows of the
// screen's width, each written in the current colours with blanks up to its last column.
// Scrolls as print_line does. Control codes are shown as "?", so none of them moves the cursor
// or beeps.
void print_wrapped(Console& console, std::string_view text, RowEnd end = RowEnd::kNextRow);

}  // namespace tovmu
