// Numbers as the console prints them, and the numeric value of a typed answer.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tovmu {

// An integer as the console prints it: "-" or a blank, the digits, a blank (" 3 ", "-12 ").
std::string FormatInteger(long value);

// The same into a caller's buffer, without allocating; returns the length.
using IntegerText = std::array<char, 24>;
std::size_t FormatInteger(long value, IntegerText& out);

// The number an answer starts with, read as the console reads a number from text: blanks are
// skipped wherever they stand, then an optional sign, digits, an optional decimal point and
// fraction; rounded to the nearest integer, exactly one half to the even neighbour. 0 when the
// text does not start with a number. Clamped to the 16-bit range.
int NumericValue(std::string_view answer);

}  // namespace tovmu
