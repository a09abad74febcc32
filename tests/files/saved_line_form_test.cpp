// What the saved form of a data line does to its text, column by column: left out, cut, and
// codes saved as blanks, at the edges of the ten leading blanks and of column 79.
#include "files/saved_line_form.h"

#include <gtest/gtest.h>

#include <string>

namespace tovmu {
namespace {

// `start`, `blanks` blanks, then `text`. Built by appending: GCC 12 at -O3 takes
// `"text" + std::string(...)` for an overlapping copy (a -Wrestrict false positive).
std::string LineOf(std::string_view start, int blanks, std::string_view text) {
  std::string line(start);
  line.append(static_cast<std::size_t>(blanks), ' ');
  line += text;
  return line;
}

TEST(SavedLineFormTest, WhatTheSaveDoesToALine) {
  struct Case {
    const char* name;
    std::string line;
    bool left_out;
    int text_column;
    int cut_column;
    int blanked_column;
  };
  const Case kCases[] = {
      {"empty", "", false, 0, 0, 0},
      {"blanks only", LineOf("", 200, ""), false, 0, 0, 0},
      {"nine leading blanks", LineOf("", 9, "x"), false, 0, 0, 0},
      {"ten leading blanks", LineOf("", 10, "x"), true, 11, 0, 0},
      {"a CR among them is a blank", LineOf("\r", 9, "x"), true, 11, 0, 0},
      {"ten blanks and a code only: nothing lost", LineOf("", 10, "\x1a"), false, 0, 0, 0},
      {"text only past column 79", LineOf("", 79, "x"), true, 80, 0, 0},
      {"exactly 79 characters", LineOf("a", 77, "x"), false, 0, 0, 0},
      {"text at column 80 is cut", LineOf("a", 78, "x"), false, 0, 80, 0},
      {"blanks past column 79 are no loss", LineOf("a", 120, ""), false, 0, 0, 0},
      {"a code past column 79 is text that is cut", LineOf("a", 80, "\n"), false, 0, 82, 0},
      {"the first code up to column 79",
       "ab\x1a"
       "c\rd",
       false, 0, 0, 3},
      {"a code at column 79", LineOf("a", 77, "\n"), false, 0, 0, 79},
      {"a code and a cut", LineOf("a\n", 90, "z"), false, 0, 93, 2},
  };
  for (const Case& c : kCases) {
    const SavedLineLoss loss = SavedLineLossOf(c.line);
    EXPECT_EQ(loss.left_out, c.left_out) << c.name;
    EXPECT_EQ(loss.text_column, c.text_column) << c.name;
    EXPECT_EQ(loss.cut_column, c.cut_column) << c.name;
    EXPECT_EQ(loss.blanked_column, c.blanked_column) << c.name;
    EXPECT_EQ(loss.any(), c.left_out || c.cut_column != 0 || c.blanked_column != 0) << c.name;
  }
  EXPECT_TRUE(HoldsCodeSavedAsBlank("a\rb"));
  EXPECT_FALSE(HoldsCodeSavedAsBlank(std::string("a\0\tb\x1b", 5)))
      << "only CR, LF and the end-of-file mark are saved as blanks";
}

}  // namespace
}  // namespace tovmu
