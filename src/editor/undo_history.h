// The editor's undo history: every change to the lines since the call began, kept as the
// changes themselves (never as copies of the array), grouped into the steps that Ctrl-Z takes
// back and Ctrl-R makes again. The buffer tells the history of each change just before it
// happens (text_buffer.h's LineChangeRecorder); the session tells it where each key begins
// and ends (editor_session.h). What the two keys do to the cursor and the window is
// undo_keys.h's.
//
// A step is one key's changes, with four exceptions: the keys of one paste are one step; a run
// of typed characters, of Backspaces or of Dels within one line, with no other key between
// them, is one step; the
// trim of trailing blanks when the cursor leaves a changed line joins the step before it, so
// that an undo gives back what the line held before the change; and a trim with no step of
// its own to join (after an undo, or after a Ctrl-P that typed nothing) is a step by itself.
// A new step after undoing drops the steps that could have been made again.
//
// Storage: a change to a line in place is kept as its column, the bytes it removed and the
// bytes it put in; a line that went in or out is kept with its text; a change of the count of
// lines in use with both counts. The texts of all changes stand one after another in one
// byte pool, so the history grows with the text changed and a few bytes a change, never with
// the size of the file. Past kUndoDepth steps the oldest go, a quarter of the depth at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/text_buffer.h"

namespace tovmu {

// At least this many steps are kept.
constexpr int kUndoDepth = 10000;

// How a key's change may run on into the next key's.
enum class UndoRun : std::uint8_t {
  kNone,       // the step ends with the key
  kTyping,     // typed characters
  kBackspace,  // Backspace within a line
  kDelete,     // Del within a line
};

struct CursorPlace {
  int line = 1;
  int column = 1;
  bool operator==(const CursorPlace&) const = default;
};

// What an undo or redo left: where the cursor goes, and whether the cursor's line counts as
// changed in place (to be trimmed when the cursor leaves it).
struct UndoOutcome {
  CursorPlace cursor;
  bool line_dirty = false;
};

class UndoHistory final : public LineChangeRecorder {
 public:
  // Records the changes of `buffer`, from now until the history goes.
  explicit UndoHistory(TextBuffer& buffer);
  ~UndoHistory();
  UndoHistory(const UndoHistory&) = delete;
  UndoHistory& operator=(const UndoHistory&) = delete;

  // A key begins with the cursor at `cursor`; `run` says whether its change may join the run
  // of the keys before it. A key of paste number `paste` (not 0) joins the step of the keys of
  // that paste before it, whatever they did, and no other key joins that step.
  void begin_key(UndoRun run, CursorPlace cursor, std::uint8_t paste = 0);
  // The changes from here to end_key are the trim of trailing blanks on leaving a line.
  void begin_trim() { trimming_ = true; }
  // The key has ended with the cursor at `cursor` and the line-dirty flag `line_dirty`.
  void end_key(CursorPlace cursor, bool line_dirty);

  // Takes back the last step, or makes again the last one taken back; false (and nothing
  // changes) when there is none.
  bool undo(UndoOutcome& outcome);
  bool redo(UndoOutcome& outcome);

  int steps() const { return static_cast<int>(applied_); }
  int redo_steps() const { return static_cast<int>(steps_.size() - applied_); }
  // Whether steps were dropped from the old end to keep within the depth.
  bool dropped_steps() const { return dropped_; }
  // Bytes the history holds: its tables and its text pool, reserved room included.
  std::size_t memory_bytes() const;

  // LineChangeRecorder.
  void line_changing(int k, std::string_view text) override;
  void line_inserting(int k, std::string_view text, int count_before) override;
  void line_deleting(int k, std::string_view text, int count_before) override;
  void count_changing(int before, int after) override;

 private:
  enum class ChangeKind : std::uint8_t { kEdit, kInsert, kDelete, kCount };

  // One change. An edit of line `line` replaced `removed` bytes at byte `at` with `inserted`
  // bytes; an insert or delete put in or took out line `line`, its text `inserted` bytes
  // long; the counts of lines in use before and after. Texts start at `text` in the pool,
  // an edit's removed bytes before its inserted ones.
  struct Change {
    ChangeKind kind;
    std::int16_t count_before;
    std::int16_t count_after;
    std::int32_t line;
    std::uint32_t at;
    std::uint32_t removed;
    std::uint32_t inserted;
    std::uint32_t text;
  };

  struct Step {
    std::uint32_t first_change;
    std::uint32_t first_text;
    std::int16_t line_before;
    std::int16_t column_before;
    std::int16_t line_after;
    std::int16_t column_after;
    UndoRun run;
    bool dirty_after;
    std::uint8_t paste;  // the paste whose keys made the step, 0 for typed keys
  };

  // Makes sure the change about to be recorded has its step: the open one, the one before
  // (a trim), or a new one. `edit_line` is the line of an edit, 0 for any other change.
  void prepare_change(int edit_line);
  void open_step(UndoRun run);
  void close_step();
  // The pending edit becomes a change: the bytes the line now differs by from its image.
  void flush_edit();
  void drop_redo();
  void drop_oldest();
  std::uint32_t change_end(std::size_t step) const;
  void push_change(ChangeKind kind, int line, std::string_view removed, std::string_view inserted,
                   std::size_t at, int count_before, int count_after);
  void apply(const Change& change, bool forward);

  TextBuffer& buffer_;
  std::vector<Step> steps_;
  std::vector<Change> changes_;
  std::string pool_;
  std::size_t applied_ = 0;  // steps_[0 .. applied_) are in the text; the rest can be redone
  bool open_ = false;        // the last applied step may still take changes
  bool dropped_ = false;

  // The line changing in place in the open step, and its text before (0: none).
  int edit_line_ = 0;
  std::string edit_before_;

  // The key in progress.
  UndoRun key_run_ = UndoRun::kNone;
  std::uint8_t key_paste_ = 0;
  CursorPlace key_cursor_;
  bool key_changed_ = false;  // any change, a trim included
  bool key_edited_ = false;   // a change other than a trim
  bool trimming_ = false;
};

}  // namespace tovmu
