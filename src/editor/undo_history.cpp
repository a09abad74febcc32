/*
 * Records the changes the buffer reports, groups them into steps and plays them back in either
 * direction. The recorder callbacks pass through prepare_change, which picks or opens the step for
 * a key's first change, and end_key decides whether that step stays open for the next key. An edit
 * in place is not stored at once: the line's earlier text waits in edit_before_ until flush_edit
 * compares it with the line. Steps, changes and pool text lie in the same order, so a step stores
 * only where its changes and text start.
 */
#include "editor/undo_history.h"

#include <algorithm>
#include <cassert>
#include <string_view>

namespace tovmu {
namespace {

// The oldest steps go this many at a time once the history holds kUndoDepth more.
constexpr std::size_t kDropChunk = kUndoDepth / 4;

// The value must fit 16 bits: lines, columns and counts up to 32767 do, and a larger one would
// come back changed.
std::int16_t Short(int value) {
  return static_cast<std::int16_t>(value);
}

}  // namespace

UndoHistory::UndoHistory(TextBuffer& buffer) : buffer_(buffer) {
  buffer_.set_recorder(this);
}

UndoHistory::~UndoHistory() {
  // Another recorder may have taken this one's place, and it must stay connected.
  if (buffer_.recorder() == this) {
    buffer_.set_recorder(nullptr);
  }
}

void UndoHistory::begin_key(UndoRun run, CursorPlace cursor, std::uint8_t paste) {
  key_run_ = run;
  key_paste_ = paste;
  key_cursor_ = cursor;
  key_changed_ = false;
  key_edited_ = false;
  trimming_ = false;
}

void UndoHistory::end_key(CursorPlace cursor, bool line_dirty) {
  if (open_ && key_changed_) {
    Step& step = steps_[applied_ - 1];
    // A key that only trimmed leaves the recorded cursor alone, so a redo still puts it where the
    // edit left it.
    if (key_edited_) {
      step.line_after = Short(cursor.line);
      step.column_after = Short(cursor.column);
    }
    step.dirty_after = line_dirty;
  }
  // A run goes on only while each key adds to it; a trim means the cursor left its line.
  const bool run_goes_on = key_edited_ && key_run_ != UndoRun::kNone && !trimming_;
  const bool paste_goes_on = key_paste_ != 0 && open_ && steps_[applied_ - 1].paste == key_paste_;
  if (open_ && !run_goes_on && !paste_goes_on) {
    close_step();
  }
  key_run_ = UndoRun::kNone;
  key_paste_ = 0;
  key_changed_ = false;
  key_edited_ = false;
  trimming_ = false;
}

bool UndoHistory::undo(UndoOutcome& outcome) {
  // The pending edit must become a change first, or the loop below would not take it back.
  close_step();
  if (applied_ == 0) {
    return false;
  }
  const std::size_t index = applied_ - 1;
  // Playing back goes through the buffer's own operations; with the recorder still set they would
  // be recorded as new changes.
  buffer_.set_recorder(nullptr);
  // Newest first, because each change's line number and byte offset hold only for the text as the
  // changes before it left it.
  for (std::uint32_t c = change_end(index); c > steps_[index].first_change; --c) {
    apply(changes_[c - 1], /*forward=*/false);
  }
  buffer_.set_recorder(this);
  applied_ = index;
  outcome.cursor = {steps_[index].line_before, steps_[index].column_before};
  outcome.line_dirty = false;
  return true;
}

bool UndoHistory::redo(UndoOutcome& outcome) {
  // An open step is also the newest applied one, so this test returns before a pending edit could
  // matter.
  if (applied_ == steps_.size()) {
    return false;
  }
  const std::size_t index = applied_;
  buffer_.set_recorder(nullptr);
  for (std::uint32_t c = steps_[index].first_change; c < change_end(index); ++c) {
    apply(changes_[c], /*forward=*/true);
  }
  buffer_.set_recorder(this);
  applied_ = index + 1;
  outcome.cursor = {steps_[index].line_after, steps_[index].column_after};
  // Only the newest step may leave its line to be trimmed: a trim with steps still to redo
  // would change a line under them.
  outcome.line_dirty = applied_ == steps_.size() && steps_[index].dirty_after;
  return true;
}

std::size_t UndoHistory::memory_bytes() const {
  return steps_.capacity() * sizeof(Step) + changes_.capacity() * sizeof(Change) +
         pool_.capacity() + edit_before_.capacity();
}

void UndoHistory::line_changing(int k, std::string_view text) {
  prepare_change(k);
  if (edit_line_ != k) {
    edit_line_ = k;
    edit_before_ = text;
  }
}

void UndoHistory::line_inserting(int k, std::string_view text, int count_before) {
  prepare_change(0);
  const int count_after = count_before < k ? k : count_before + 1;
  push_change(ChangeKind::kInsert, k, {}, text, 0, count_before, count_after);
}

void UndoHistory::line_deleting(int k, std::string_view text, int count_before) {
  prepare_change(0);
  push_change(ChangeKind::kDelete, k, text, {}, 0, count_before, count_before - 1);
}

void UndoHistory::count_changing(int before, int after) {
  prepare_change(0);
  push_change(ChangeKind::kCount, 0, {}, {}, 0, before, after);
}

void UndoHistory::prepare_change(int edit_line) {
  if (!key_changed_) {
    key_changed_ = true;
    const bool last_is_newest = applied_ > 0 && applied_ == steps_.size();
    if (trimming_) {
      // The trim joins the step still open, or else the newest step; with steps to redo (or
      // none at all) it is a step of its own.
      if (!open_ && last_is_newest) {
        // The newest step can be reopened because its changes are the last in changes_, so the
        // trim's change lands right behind them.
        open_ = true;
      } else if (!open_) {
        open_step(UndoRun::kNone);
      }
    } else {
      const Step* current = open_ ? &steps_[applied_ - 1] : nullptr;
      const bool same_paste = current != nullptr && current->paste == key_paste_;
      const bool paste_goes_on = same_paste && key_paste_ != 0;
      // A run needs its edit still pending on the same line. Typing "abc" therefore keeps one
      // image of the line from before the "a" and ends as a single change.
      const bool run_goes_on = same_paste && key_run_ != UndoRun::kNone &&
                               current->run == key_run_ && edit_line != 0 &&
                               edit_line == edit_line_;
      if (!run_goes_on && !paste_goes_on) {
        close_step();
        open_step(key_run_);
      }
    }
  }
  if (!trimming_) {
    key_edited_ = true;
  }
  // Must come after the step is chosen: close_step may already have flushed the edit into the old
  // step, where it belongs.
  if (edit_line != edit_line_) {
    flush_edit();
  }
}

void UndoHistory::open_step(UndoRun run) {
  // Redo steps go before the new step takes its start positions, since those are the current ends
  // of changes_ and pool_.
  drop_redo();
  if (steps_.size() >= static_cast<std::size_t>(kUndoDepth) + kDropChunk) {
    drop_oldest();
  }
  steps_.push_back(Step{static_cast<std::uint32_t>(changes_.size()),
                        static_cast<std::uint32_t>(pool_.size()), Short(key_cursor_.line),
                        Short(key_cursor_.column), Short(key_cursor_.line),
                        Short(key_cursor_.column), run, false, key_paste_});
  applied_ = steps_.size();
  open_ = true;
}

void UndoHistory::close_step() {
  if (!open_) {
    return;
  }
  flush_edit();
  open_ = false;
  // A step whose changes all came to nothing is no step.
  if (steps_.back().first_change == changes_.size()) {
    // Overtyping an "a" with an "a" ends here: flush_edit stored nothing. Redo steps dropped when
    // the step opened do not return.
    steps_.pop_back();
    applied_ = steps_.size();
  }
}

// Stores only the middle part in which the two texts differ, so "hello" turned into "help" becomes
// "lo" replaced by "p" at byte 3. The line is read by its number, so this must run before lines
// move.
void UndoHistory::flush_edit() {
  if (edit_line_ == 0) {
    return;
  }
  const std::string_view before = edit_before_;
  const std::string_view after = buffer_.line(edit_line_);
  const std::size_t shorter = std::min(before.size(), after.size());
  std::size_t prefix = 0;
  while (prefix < shorter && before[prefix] == after[prefix]) {
    ++prefix;
  }
  std::size_t suffix = 0;
  // The suffix may not reach into the prefix. For "aa" turned into "aaa" the prefix is 2 and no
  // suffix is left to count, which gives "a" inserted at byte 2.
  while (suffix < shorter - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
    ++suffix;
  }
  const std::string_view removed = before.substr(prefix, before.size() - prefix - suffix);
  const std::string_view inserted = after.substr(prefix, after.size() - prefix - suffix);
  if (!removed.empty() || !inserted.empty()) {
    const int count = buffer_.lines_in_use();
    push_change(ChangeKind::kEdit, edit_line_, removed, inserted, prefix, count, count);
  }
  edit_line_ = 0;
  edit_before_.clear();
}

void UndoHistory::drop_redo() {
  if (applied_ == steps_.size()) {
    return;
  }
  // All that follows the first undone step's start belongs to undone steps, so cutting there
  // leaves the applied ones whole.
  changes_.resize(steps_[applied_].first_change);
  pool_.resize(steps_[applied_].first_text);
  steps_.resize(applied_);
}

void UndoHistory::drop_oldest() {
  const Step& first_kept = steps_[kDropChunk];
  // Both values are copied out because the erase below moves the steps that first_kept refers to.
  const std::uint32_t changes_gone = first_kept.first_change;
  const std::uint32_t text_gone = first_kept.first_text;
  steps_.erase(steps_.begin(), steps_.begin() + static_cast<std::ptrdiff_t>(kDropChunk));
  changes_.erase(changes_.begin(), changes_.begin() + changes_gone);
  pool_.erase(0, text_gone);
  // Positions count from the front of changes_ and pool_, so each one kept shifts by what went:
  // with 3000 changes gone, first_change 3200 becomes 200.
  for (Step& step : steps_) {
    step.first_change -= changes_gone;
    step.first_text -= text_gone;
  }
  for (Change& change : changes_) {
    change.text -= text_gone;
  }
  applied_ -= kDropChunk;
  dropped_ = true;
}

std::uint32_t UndoHistory::change_end(std::size_t step) const {
  return step + 1 < steps_.size() ? steps_[step + 1].first_change
                                  : static_cast<std::uint32_t>(changes_.size());
}

void UndoHistory::push_change(ChangeKind kind, int line, std::string_view removed,
                              std::string_view inserted, std::size_t at, int count_before,
                              int count_after) {
  // The text position is the pool's size before the appends below; apply relies on the removed
  // bytes coming first.
  changes_.push_back(Change{
      kind, Short(count_before), Short(count_after), line, static_cast<std::uint32_t>(at),
      static_cast<std::uint32_t>(removed.size()), static_cast<std::uint32_t>(inserted.size()),
      static_cast<std::uint32_t>(pool_.size())});
  pool_.append(removed);
  pool_.append(inserted);
}

// Needs the recorder off: a recorded change would grow pool_ and could leave the two views below
// dangling.
void UndoHistory::apply(const Change& change, bool forward) {
  const std::string_view removed(pool_.data() + change.text, change.removed);
  const std::string_view inserted(pool_.data() + change.text + change.removed, change.inserted);
  switch (change.kind) {
    case ChangeKind::kEdit: {
      // One offset serves both directions, because the bytes before it are the same in the old and
      // the new text.
      std::string& line = buffer_.edit_line(change.line);
      if (forward) {
        line.replace(change.at, removed.size(), inserted);
      } else {
        line.replace(change.at, inserted.size(), removed);
      }
      break;
    }
    case ChangeKind::kInsert:
      if (forward) {
        buffer_.InsertLine(change.line, std::string(inserted));
      } else if (change.count_before < change.line) {
        buffer_.edit_line(change.line).clear();
        buffer_.set_lines_in_use(change.count_before);
      } else {
        buffer_.DeleteLine(change.line);
      }
      break;
    case ChangeKind::kDelete:
      if (forward) {
        buffer_.DeleteLine(change.line);
      } else {
        buffer_.InsertLine(change.line, std::string(removed));
      }
      break;
    case ChangeKind::kCount:
      buffer_.set_lines_in_use(forward ? change.count_after : change.count_before);
      break;
  }
  assert(buffer_.lines_in_use() == (forward ? change.count_after : change.count_before) &&
         "undo history out of step with the lines");
}

}  // namespace tovmu
