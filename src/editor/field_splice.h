// One change to a line that keeps every other field where it stands: the bytes of one field
// replaced, the field's width kept by taking blanks from its end or putting blanks there. The
// field lock's typing, Backspace, Del and replace (editing_keys.h, replace_key.h) all come down
// to it; which field a column is in is field_layout.h's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovmu {

// Replaces `removed` bytes at byte `at` of `line` with `inserted`, inside the field of columns
// `first` .. `last` (1-based; `at` and the bytes removed lie in it). What follows in the field
// moves left or right; the bytes after the field do not move:
// - a longer text takes the blanks it needs from the field's end, which must be blanks (or lie
//   past the line's end) and come after the removed bytes; otherwise nothing changes and the
//   result is false;
// - a shorter one puts blanks at the field's end, where text follows the field (a line that
//   ends within the field just ends sooner).
// Bytes to remove past the line's end are none; text put in past the line's end is preceded by
// blanks up to `at`. Costs O(the line).
bool SpliceInField(std::string& line, int first, int last, std::size_t at, std::size_t removed,
                   std::string_view inserted);

// Whether SpliceInField would make the change: `inserted` bytes for `removed` at `at` in the
// field that ends at column `last`.
bool FieldHasRoom(std::string_view line, int last, std::size_t at, std::size_t removed,
                  std::size_t inserted);

}  // namespace tovmu
