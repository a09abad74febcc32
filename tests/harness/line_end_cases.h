// Texts and the number of lines each holds, by the one rule the line count, the text input and
// the load share: CR LF, a lone CR and a lone LF each end a line, a last line without an end
// counts, and a DOS end-of-file mark ends the text. Their tests and the line-end kernel's use
// them.
#pragma once

namespace tovmu::testing {

struct LineEndCase {
  const char* bytes;
  int lines;
};

// clang-format off
constexpr LineEndCase kLineEndCases[] = {
    {"", 0},          {"abc", 1},       {"abc\r\n", 1},  {"abc\r\ndef", 2}, {"abc\r\n\r\n", 2},
    {"a\rb\rc\r", 3}, {"a\nb\nc\n", 3}, {"a\nb", 2},     {"\n\n\n", 3},     {"\r", 1},
    {"\r\r\n", 2},    {"\n\r", 2},      {"a\n\r\nb", 3}, {"abc\r\n\n", 2},
    // A DOS end-of-file mark ends the text.
    {"a\r\nb\r\n\x1a", 2}, {"a\r\n\x1a" "b\r\n", 1}, {"\x1a", 0}, {"ab\x1a" "cd", 1},
};
// clang-format on

}  // namespace tovmu::testing
