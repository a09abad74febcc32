// The editor's own clipboard of whole lines: the lines Ctrl-Y cut and Ctrl-K copied, in their
// order, which Ctrl-U puts back (clipboard_keys.h). A run of Ctrl-Y, or of Ctrl-K, one key right
// after the other with the cursor where the key before left it, gathers its lines; the first key
// of a run, or a key of the other kind, starts the clipboard afresh. It lives for one editor
// call, as the rest of the editor's state does (editor_state.h): nothing of it reaches the
// caller or the next call.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "editor/undo_history.h"

namespace tovmu {

enum class Gathering : std::uint8_t {
  kCut,   // Ctrl-Y
  kCopy,  // Ctrl-K
};

class LineClipboard {
 public:
  // Whether a key of kind `how`, the `key`th of the call, with the cursor at `at`, goes on with
  // the run the clipboard holds: the key before was the run's last, of the same kind, and the
  // cursor still stands where it left it.
  bool continues(Gathering how, std::uint64_t key, CursorPlace at) const {
    return !lines_.empty() && how == how_ && key == last_key_ + 1 && at == left_at_;
  }
  // Takes `line` for the `key`th key of the call, of kind `how`, which found the cursor at `at`
  // and leaves it at `left_at`: added after the lines of the run it goes on with, or else the
  // clipboard's only line.
  void take(std::string line, Gathering how, std::uint64_t key, CursorPlace at,
            CursorPlace left_at);

  bool empty() const { return lines_.empty(); }
  std::span<const std::string> lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  Gathering how_ = Gathering::kCut;
  std::uint64_t last_key_ = 0;
  CursorPlace left_at_;
};

}  // namespace tovmu
