/*
 * Checks sorting, one-place shifts and the search for the last text in arrays of strings, first on
 * plain vectors and then on the line array that numbers its lines from 1. Positions passed to the
 * routines are 0-based indexes, and a run that does not fit the array is refused with nothing
 * changed. Beyond the resulting order, the sort tests follow the address of each text's buffer,
 * which shows that elements are exchanged and not copied. The last test chains the routines, each
 * step working on the lines the step before left.
 */
#include "support/string_array.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/line_array.h"

namespace tovmu {
namespace {

using Lines = std::vector<std::string>;

// Sorts `count` elements from index `first`. A direction of 0 ascends, and any nonzero value, 1 as
// well as -1, descends.
struct SortCase {
  const char* name;
  Lines lines;
  int first;
  int count;
  int direction;
  Lines expected;
};

// Order is by unsigned byte, so \xE1 comes after z, and a text comes before a longer one it
// begins. In "only the run", indexes 1-3 (c, b, a) are sorted while z and 0 stay at the ends.
// First 1 with count 2 would need index 2 of a two-element array, so it is refused.
const SortCase kSortCases[] = {
    {"count 0", {"b", "a"}, 0, 0, 0, {"b", "a"}},
    {"negative count", {"b", "a"}, 0, -3, 0, {"b", "a"}},
    {"count 1", {"b", "a"}, 0, 1, 0, {"b", "a"}},
    {"ascending", {"b", "", "B", "a", "ab"}, 0, 5, 0, {"", "B", "a", "ab", "b"}},
    {"flag -1 descends", {"b", "", "B", "a", "ab"}, 0, 5, -1, {"b", "ab", "a", "B", ""}},
    {"flag 1 descends", {"b", "", "B", "a", "ab"}, 0, 5, 1, {"b", "ab", "a", "B", ""}},
    {"prefix first", {"SMITH JOHN", "SMITH"}, 0, 2, 0, {"SMITH", "SMITH JOHN"}},
    {"blank before digits and letters", {"A", "0", " Z"}, 0, 3, 0, {" Z", "0", "A"}},
    {"bytes are unsigned", {"\xE1", "z", "\x01"}, 0, 3, 0, {"\x01", "z", "\xE1"}},
    {"only the run", {"z", "c", "b", "a", "0"}, 1, 3, 0, {"z", "a", "b", "c", "0"}},
    {"run past the end is refused", {"b", "a"}, 1, 2, 0, {"b", "a"}},
    {"run before the start is refused", {"b", "a"}, -1, 2, 0, {"b", "a"}},
};

TEST(SortStringsTest, Cases) {
  for (const SortCase& c : kSortCases) {
    Lines lines = c.lines;
    SortStrings(lines, c.first, c.count, c.direction);
    EXPECT_EQ(lines, c.expected) << c.name;
  }
}

// Sorts a copy of `input` in `direction` and holds it to std::sort's order, every text still
// in the buffer it had before the sort.
void ExpectSortedByExchanges(const Lines& input, int direction, int size) {
  // Remembers which text lived at which address before the sort. Empty strings are left out
  // because they have no text to follow.
  Lines lines = input;
  std::map<const char*, std::string> owner;
  for (const std::string& s : lines) {
    if (!s.empty()) {
      owner[s.data()] = s;
    }
  }
  SortStrings(lines, 0, static_cast<int>(lines.size()), direction);

  // std::sort on a separate copy gives the reference order; equal texts cannot be told apart, so
  // stability does not matter.
  Lines expected = input;
  if (direction == 0) {
    std::sort(expected.begin(), expected.end());
  } else {
    std::sort(expected.begin(), expected.end(), std::greater<>());
  }
  ASSERT_EQ(lines, expected) << "size " << size << " direction " << direction;
  for (const std::string& s : lines) {
    if (!s.empty()) {
      // The count check must come first: operator[] on an unknown address would quietly insert an
      // empty string.
      ASSERT_EQ(owner.count(s.data()), 1u) << "text was copied: " << s;
      EXPECT_EQ(owner[s.data()], s);
    }
  }
}

// Sorted, reverse-sorted, all-identical, repeated, spare-line and random inputs of many sizes,
// against std::sort, with texts on the heap so that a copy of a text would show as a new address.
TEST(SortStringsTest, AgreesWithStdSortAndOnlyExchangesElements) {
  // The fixed seed repeats the same inputs on every run, so a failure can be reproduced.
  std::mt19937 random(12345);
  auto line = [&](int length) {
    std::string text(static_cast<std::size_t>(length), ' ');
    for (char& c : text) {
      // The literal has five characters before its terminator, so the index 0-4 never picks the
      // terminator. The high-bit byte brings unsigned comparison into play.
      c = static_cast<char>("AB a\xE1"[random() % 5]);
    }
    return text;
  };
  for (int size : {2, 3, 7, 16, 100, 513}) {
    std::vector<Lines> inputs;
    Lines random_lines;
    for (int k = 0; k < size; ++k) {
      random_lines.push_back(line(20 + static_cast<int>(random() % 4)));
    }
    inputs.push_back(random_lines);
    Lines sorted = random_lines;
    std::sort(sorted.begin(), sorted.end());
    inputs.push_back(sorted);
    inputs.push_back(Lines(sorted.rbegin(), sorted.rend()));
    inputs.push_back(Lines(static_cast<std::size_t>(size), line(30)));
    // Runs of identical lines among others: parts of the sort that hold one text only.
    const Lines few = {line(25), line(25), line(24), ""};
    Lines repeated;
    for (int k = 0; k < size; ++k) {
      // Every seventh position draws from all four texts, the others only from the first two, so
      // long stretches of equal lines are broken now and then by a shorter or an empty one.
      repeated.push_back(few[random() % (k % 7 == 0 ? 4 : 2)]);
    }
    inputs.push_back(repeated);
    Lines with_spares = random_lines;
    // Appends ten empty strings, which an ascending sort must bring to the front and a descending
    // one leave at the end.
    with_spares.resize(random_lines.size() + 10);
    inputs.push_back(with_spares);

    for (const Lines& input : inputs) {
      for (int direction : {0, -1}) {
        // A fatal assertion only returns from the helper, so this wrapper is what stops the test
        // itself at the first failing input.
        ASSERT_NO_FATAL_FAILURE(ExpectSortedByExchanges(input, direction, size));
      }
    }
  }
}

// Moves the `count` elements after index `p` one place down in index and puts the element from `p`
// behind them, so count + 1 elements take part.
struct ShiftCase {
  const char* name;
  Lines lines;
  int p;
  int count;
  Lines expected;
};

// With p 2 and count 2, D and E move to indexes 2 and 3 and C lands at 4. In the refused case p +
// count is 3, one past the last index of three elements.
const ShiftCase kShiftUpCases[] = {
    {"line 3 by 2", {"A", "B", "C", "D", "E"}, 2, 2, {"A", "B", "D", "E", "C"}},
    {"whole array", {"A", "B", "C"}, 0, 2, {"B", "C", "A"}},
    {"count 0", {"A", "B", "C"}, 0, 0, {"A", "B", "C"}},
    {"negative count", {"A", "B", "C"}, 0, -1, {"A", "B", "C"}},
    {"past the end is refused", {"A", "B", "C"}, 1, 2, {"A", "B", "C"}},
};

TEST(ShiftStringsUpTest, Cases) {
  for (const ShiftCase& c : kShiftUpCases) {
    Lines lines = c.lines;
    ShiftStringsUp(lines, c.p, c.count);
    EXPECT_EQ(lines, c.expected) << c.name;
  }
}

// The opposite shift, with a spare string that goes in at `p` and receives the element pushed out
// at p + count.
struct ShiftDownCase {
  const char* name;
  Lines lines;
  int p;
  std::string spare;
  int count;
  Lines expected;
  std::string spare_after;
};

// In the first case X enters at index 1, B, C and D each move one higher, and the empty last
// element ends up in the spare. A count of 0 or less exchanges nothing, so the spare keeps X.
const ShiftDownCase kShiftDownCases[] = {
    {"insert at 2", {"A", "B", "C", "D", ""}, 1, "X", 3, {"A", "X", "B", "C", "D"}, ""},
    {"last element comes up", {"A", "B", "C"}, 0, "X", 2, {"X", "A", "B"}, "C"},
    {"count 0 leaves the spare", {"A", "B"}, 0, "X", 0, {"A", "B"}, "X"},
    {"negative count", {"A", "B"}, 0, "X", -2, {"A", "B"}, "X"},
    {"past the end is refused", {"A", "B"}, 1, "X", 1, {"A", "B"}, "X"},
};

TEST(ShiftStringsDownTest, Cases) {
  for (const ShiftDownCase& c : kShiftDownCases) {
    Lines lines = c.lines;
    std::string spare = c.spare;
    ShiftStringsDown(lines, c.p, spare, c.count);
    EXPECT_EQ(lines, c.expected) << c.name;
    EXPECT_EQ(spare, c.spare_after) << c.name;
  }
}

// Looks through `count` elements ending at index `p`, from the top down. The result is a 1-based
// position within that stretch, and 0 means no text was found or the stretch does not fit.
struct LastNonEmptyCase {
  const char* name;
  Lines lines;
  int p;
  int count;
  int expected;
};

// "stretch above the text" looks at indexes 3 and 2 only, so the A at index 0 is not found. With p
// 1 and count 3 the stretch would begin at index -1, which gives 0.
const LastNonEmptyCase kLastNonEmptyCases[] = {
    {"middle line", {"A", "", "B", "", ""}, 4, 5, 3},
    {"all empty", {"", "", "", "", ""}, 4, 5, 0},
    {"bottom non-empty", {"A", "", "B"}, 2, 3, 3},
    {"only the first", {"A", "", ""}, 2, 3, 1},
    {"stretch above the text", {"A", "", "", ""}, 3, 2, 0},
    {"count 0", {"A"}, 0, 0, 0},
    {"reaching below the array", {"A", "B"}, 1, 3, 0},
    {"p past the end", {"A", "B"}, 2, 2, 0},
};

TEST(LastNonEmptyTest, Cases) {
  for (const LastNonEmptyCase& c : kLastNonEmptyCases) {
    EXPECT_EQ(LastNonEmpty(c.lines, c.p, c.count), c.expected) << c.name;
  }
}

// The editor's idioms on the 1-based line array: delete line L of U, insert at L, find the
// lines in use.
TEST(LineArrayTest, LineNumbersAreIndexesForTheRoutines) {
  LineArray lines(6);
  EXPECT_EQ(lines.capacity(), 6);
  for (int k = 1; k <= 4; ++k) {
    lines[k] = std::string(1, static_cast<char>('A' + k - 1));
  }
  // Indexes 1-6 are searched and element 0 is left out, so the position in the stretch equals the
  // line number.
  EXPECT_EQ(LastNonEmpty(lines.elements(), 6, 6), 4);

  ShiftStringsUp(lines.elements(), 2, 4 - 2);  // delete line 2
  lines[4].clear();
  EXPECT_EQ(LastNonEmpty(lines.elements(), 6, 6), 3);
  EXPECT_EQ(lines[2], "C");

  Line text(std::string("X"));
  ShiftStringsDown(lines.elements(), 1, text, 4 - 1);  // insert at line 1, lines in use 3 -> 4
  EXPECT_EQ((Lines{lines[1], lines[2], lines[3], lines[4]}), (Lines{"X", "A", "C", "D"}));
  EXPECT_EQ(text.text(), "");

  // Starting at index 1 keeps element 0 out of the sort; the two empty lines come first.
  SortStrings(lines.elements(), 1, lines.capacity(), 0);
  EXPECT_EQ((Lines{lines[1], lines[2], lines[3], lines[4], lines[5], lines[6]}),
            (Lines{"", "", "A", "C", "D", "X"}));

  lines.resize(2);
  EXPECT_EQ(lines.capacity(), 2);
  EXPECT_EQ(lines[1], "");
}

}  // namespace
}  // namespace tovmu
