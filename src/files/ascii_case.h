// Letter case of the ASCII letters alone, the one rule by which names from the configuration
// file are compared (the data came from a case-insensitive system) and keys are upper-cased.
// Only A-Z and a-z change or match each other: bytes of code page 437 above 127 stay as they
// are and match only themselves, because their upper and lower forms are not a fixed distance
// apart. The catalogue's key rule (upper_case_key) and the index builder's fast copy of it are
// this rule too.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace tovmu {

constexpr char kAsciiCaseDistance = 'a' - 'A';

constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + kAsciiCaseDistance) : c;
}

constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - kAsciiCaseDistance) : c;
}

// The text with each A-Z turned into a-z.
inline std::string AsciiLowered(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), AsciiLower);
  return lowered;
}

// The text with each a-z turned into A-Z.
inline std::string AsciiUppered(std::string_view text) {
  std::string uppered(text);
  std::transform(uppered.begin(), uppered.end(), uppered.begin(), AsciiUpper);
  return uppered;
}

constexpr bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

constexpr bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && SameIgnoringAsciiCase(text.substr(0, start.size()), start);
}

}  // namespace tovmu
