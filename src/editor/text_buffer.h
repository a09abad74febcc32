// The editor's buffer: the caller's line array, the count of lines in use (kept in the
// parameter record's `linesInUse`) and the two whole-line operations, InsertLine and
// DeleteLine, which are the only ways lines move and, but for typing on a line past the text
// and an undo putting back a count, the number of lines in use changes. Lines move by
// exchanging elements (support/string_array.h); no text is copied. A line reads as a view of its
// text; a line loaded from the file gets a string of its own only when it is first changed. What a
// key does to the characters of a line is the key commands' (editing_keys.h, line_keys.h).
//
// The line fields of the parameter record are 16-bit, so the editor reaches lines 1 .. 32767
// at most: in a longer array the lines after 32767 are never shown, moved or changed, and to
// the editor the array ends there (a full array refuses new lines instead of pushing text
// beyond the lines it can name).
//
// Every change to the lines goes through here, so that a recorder (the undo history,
// undo_history.h) hears of each one just before it happens: a line about to change in place
// (edit_line), a line about to go in or out, the count of lines in use about to change.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "editor/editor_params.h"
#include "support/line_array.h"

namespace tovmu {

// The highest column the 16-bit fields of the parameter record can hold; the highest line is
// the line array's (kMaxEditorLine, line_array.h).
constexpr int kMaxEditorColumn = 32767;

// Told of each change to the lines just before it happens, in the order they happen.
class LineChangeRecorder {
 public:
  // Line k, holding `text`, is about to change in place.
  virtual void line_changing(int k, std::string_view text) = 0;
  // `text` is about to go in as line k; `count_before` lines are in use.
  virtual void line_inserting(int k, std::string_view text, int count_before) = 0;
  // Line k, holding `text`, is about to go; `count_before` lines are in use.
  virtual void line_deleting(int k, std::string_view text, int count_before) = 0;
  // The count of lines in use is about to go from `before` to `after`, no line moving.
  virtual void count_changing(int before, int after) = 0;

 protected:
  ~LineChangeRecorder() = default;
};

class TextBuffer {
 public:
  TextBuffer(LineArray& lines, EditorParams& params);

  // N: the last line the editor works on (the array's capacity, at most kMaxEditorLine).
  int capacity() const { return capacity_; }
  int lines_in_use() const { return params_.linesInUse; }
  bool full() const { return params_.linesInUse >= capacity_; }

  // Line k to read. A line is changed through edit_line, which tells the recorder first.
  std::string_view line(int k) const { return std::as_const(lines_)[k]; }
  // Line k, about to be changed in place by the caller.
  std::string& edit_line(int k);
  // The array as PrintLines and the string routines take it: index k is line k.
  std::span<const Line> elements() const { return std::as_const(lines_).elements(); }

  // `linesInUse` from the array: the highest line up to N that holds text, 0 when none does.
  void count_lines_in_use();
  // Typing on a line past the lines in use makes it the last line in use.
  void note_text_on(int k);
  // Sets the count outright (undo and redo put back counts they recorded).
  void set_lines_in_use(int count);

  // The recorder to tell of changes; nullptr for none. It must outlive the buffer or be reset.
  void set_recorder(LineChangeRecorder* recorder) { recorder_ = recorder; }
  LineChangeRecorder* recorder() const { return recorder_; }

  // Counts every change of a line or of the lines in use (a line handed out by edit_line counts
  // as changed), so that a caller can tell whether the text moved on since it last looked.
  std::uint64_t changes() const { return changes_; }

  // Inserts `text` as line k: when k lies within the lines in use, lines k .. linesInUse move
  // down one place and the count grows by one; beyond them, line k simply becomes the text and
  // the last line in use. A full array (k within the lines in use and all N lines in use)
  // refuses the insertion and returns false, because the last line would otherwise be pushed
  // out and lost; the array is then unchanged.
  bool InsertLine(int k, std::string text);

  // Inserts `texts` as lines k, k + 1, ... at once, as InsertLine would one after another, but
  // moving the lines below only once: O(the lines put in + the lines below). When they do not
  // all fit (the last line in use would pass N) none goes in and it returns false.
  bool InsertLines(int k, std::span<const std::string> texts);

  // Removes line k when it lies within the lines in use: the lines after it move up one place,
  // the last line in use becomes empty and the count goes down by one. Beyond the lines in use
  // nothing happens.
  void DeleteLine(int k);

 private:
  LineArray& lines_;
  EditorParams& params_;
  int capacity_;
  LineChangeRecorder* recorder_ = nullptr;
  std::uint64_t changes_ = 0;
};

}  // namespace tovmu
