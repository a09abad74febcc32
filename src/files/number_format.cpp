#include "files/number_format.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace tovmu {

std::size_t FormatInteger(long value, IntegerText& out) {
  // The digits of the magnitude go behind the sign position; to_chars neither allocates nor
  // looks at the locale, which matters in the index builder's per-line counter.
  unsigned long magnitude =
      value < 0 ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  out[0] = value < 0 ? '-' : ' ';
  char* end = std::to_chars(out.data() + 1, out.data() + out.size() - 1, magnitude).ptr;
  *end++ = ' ';
  return static_cast<std::size_t>(end - out.data());
}

std::string FormatInteger(long value) {
  IntegerText text;
  return std::string(text.data(), FormatInteger(value, text));
}

int NumericValue(std::string_view answer) {
  // Gather the number's characters with the blanks left out, the way the console's number
  // reader skips them, then read the cleaned text with from_chars: strtod would take the
  // decimal point from the user's locale, which the terminal display sets, and read "3.7" as 3
  // where decimals are written with a comma.
  std::string number;
  bool seen_digit = false;
  bool seen_point = false;
  bool seen_sign = false;  // from_chars takes no "+", so a plus sign is only remembered
  for (char c : answer) {
    if (c == ' ') {
      continue;
    }
    if ((c == '+' || c == '-') && number.empty() && !seen_sign) {
      seen_sign = true;
      if (c == '-') {
        number += c;
      }
    } else if (c >= '0' && c <= '9') {
      number += c;
      seen_digit = true;
    } else if (c == '.' && !seen_point) {
      number += c;
      seen_point = true;
    } else {
      break;
    }
  }
  if (!seen_digit) {
    return 0;
  }
  double value = 0;
  std::from_chars(number.data(), number.data() + number.size(), value);
  double rounded = std::nearbyint(value);  // the default rounding mode sends halves to even
  constexpr double kLowest = std::numeric_limits<short>::min();
  constexpr double kHighest = std::numeric_limits<short>::max();
  if (rounded < kLowest) {
    return static_cast<int>(kLowest);
  }
  if (rounded > kHighest) {
    return static_cast<int>(kHighest);
  }
  return static_cast<int>(rounded);
}

}  // namespace tovmu
