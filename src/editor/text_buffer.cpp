/*
 * Keeps the editor's 1-based line array and the count of lines in use, which lives in the shared
 * EditorParams, in step with each other. Edits tell the recorder, when there is one, before they
 * touch the text or the count, so it still sees the old state; then they raise the change counter.
 * Insertions that do not fit are refused before anything is recorded or moved.
 */
#include "editor/text_buffer.h"

#include <algorithm>
#include <cassert>

#include "support/string_array.h"
#include "support/text_helpers.h"

namespace tovmu {

TextBuffer::TextBuffer(LineArray& lines, EditorParams& params)
    : lines_(lines), params_(params), capacity_(MinOf(lines.capacity(), kMaxEditorLine)) {}

// Sets the count straight from the array's contents, neither recorded nor counted as a change.
void TextBuffer::count_lines_in_use() {
  params_.linesInUse = static_cast<std::int16_t>(LastNonEmpty(elements(), capacity_, capacity_));
}

// The old text is recorded now because the caller writes through the returned reference
// afterwards; the change counts even if nothing is then written.
std::string& TextBuffer::edit_line(int k) {
  if (recorder_ != nullptr) {
    recorder_->line_changing(k, line(k));
  }
  ++changes_;
  return lines_[k];
}

// Only ever raises the count; a line already within it changes nothing.
void TextBuffer::note_text_on(int k) {
  set_lines_in_use(MaxOf(params_.linesInUse, k));
}

void TextBuffer::set_lines_in_use(int count) {
  if (count == params_.linesInUse) {
    return;
  }
  if (recorder_ != nullptr) {
    recorder_->count_changing(params_.linesInUse, count);
  }
  ++changes_;
  params_.linesInUse = static_cast<std::int16_t>(count);
}

bool TextBuffer::InsertLine(int k, std::string text) {
  assert(k >= 1 && k <= capacity_ && "inserted line outside the array");
  int in_use = params_.linesInUse;
  // True exactly when one of the two insertions below will succeed, so a refused one leaves no
  // record. The text is recorded before it is moved from.
  if (in_use < capacity_ || in_use < k) {
    if (recorder_ != nullptr) {
      recorder_->line_inserting(k, text, in_use);
    }
  }
  if (in_use < k) {
    ++changes_;
    lines_.elements()[static_cast<std::size_t>(k)] = Line(std::move(text));
    params_.linesInUse = static_cast<std::int16_t>(k);
    return true;
  }
  if (in_use >= capacity_) {
    return false;
  }
  ++in_use;
  ++changes_;
  params_.linesInUse = static_cast<std::int16_t>(in_use);
  Line spare(std::move(text));
  ShiftStringsDown(lines_.elements(), k, spare, in_use - k);
  return true;
}

bool TextBuffer::InsertLines(int k, std::span<const std::string> texts) {
  assert(k >= 1 && k <= capacity_ && "inserted lines outside the array");
  const int in_use = params_.linesInUse;
  const auto count = static_cast<int>(texts.size());
  // Past the text, line k - 1 is where the texts go on from; the lines between stay empty.
  const int base = in_use < k ? k - 1 : in_use;
  const int last = base + count;
  // All the texts go in or none do.
  if (count > capacity_ || last > capacity_) {
    return false;
  }
  if (count == 0) {
    return true;
  }
  if (recorder_ != nullptr) {
    for (int i = 0; i < count; ++i) {
      // Each as InsertLine would tell it: the count before the first, then one more each.
      recorder_->line_inserting(k + i, texts[static_cast<std::size_t>(i)],
                                i == 0 ? in_use : base + i);
    }
  }
  // The whole block counts as one change, though the recorder hears of each line.
  ++changes_;
  std::span<Line> elements = lines_.elements();
  if (in_use >= k) {
    // Lines in_use + 1 .. last are empty: turning k .. last round brings them up to k.
    auto first = elements.begin() + k;
    std::rotate(first, first + (in_use - k + 1), elements.begin() + last + 1);
  }
  auto put = elements.begin() + k;
  for (const std::string& text : texts) {
    *put++ = Line(text);
  }
  params_.linesInUse = static_cast<std::int16_t>(last);
  return true;
}

void TextBuffer::DeleteLine(int k) {
  int in_use = params_.linesInUse;
  if (k < 1 || in_use < k) {
    return;
  }
  if (recorder_ != nullptr) {
    recorder_->line_deleting(k, line(k), in_use);
  }
  ++changes_;
  if (in_use > k) {
    ShiftStringsUp(lines_.elements(), k, in_use - k);
  }
  // The last slot is emptied after the shift because lines past the count must stay empty:
  // InsertLines rotates them into the gap.
  lines_.elements()[static_cast<std::size_t>(in_use)].clear();
  params_.linesInUse = static_cast<std::int16_t>(in_use - 1);
}

}  // namespace tovmu
