// The course of one editor call: the start (screen saved, window and status line drawn), one
// step per key (dispatch, memory check, end of step) and the end at Esc (screen put back,
// typing mode handed back). EditText (edit_text.h) runs a session from start to Esc; tests and
// benchmarks drive its steps themselves and read its state between them. What each key does is
// the key commands' (key_dispatch.h); what the window shows is editor_window.h's.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/edit_keeping.h"
#include "editor/editor_params.h"
#include "editor/editor_state.h"
#include "platform/key.h"
#include "platform/text_screen.h"
#include "shell/console.h"
#include "support/direct_video.h"
#include "support/line_array.h"

namespace tovmu {

// Bytes still free for texts; the editor beeps after a one-character key while this is below
// kLowStringSpace.
using FreeSpaceGauge = std::function<std::size_t()>;
constexpr std::size_t kLowStringSpace = 1280;

class EditorSession {
 public:
  // `gauge` measures the free string space; without one the console's measure is used.
  EditorSession(DirectVideo& video, Console& console, LineArray& lines, EditorParams& params,
                std::string_view file_name, FreeSpaceGauge gauge = {});
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  // The start of the call, up to and including the first end of step. An array without lines
  // has nothing to edit: the call ends at once, the screen untouched.
  void start();
  // One key. Returns false once the call has ended (Esc, handled here), true while editing
  // goes on.
  bool step(Key key);
  // The whole call: start, then keys from the console until Esc.
  void run();
  // The hook that keeps a copy of the lines while they change (edit_keeping.h): between keys
  // when one is due, at Esc, and when the run ends under the editor (a signal, the terminal
  // gone, the end of input), before that end goes on to the caller. Set before start().
  void set_keeper(EditKeeper keeper) { keeper_ = std::move(keeper); }
  // The database's fields (field_layout.h). Set before start().
  void set_fields(FieldLayout fields) { state_.fields = std::move(fields); }

  bool ended() const { return ended_; }
  const EditorState& state() const { return state_; }
  // For tests that put the cursor somewhere between steps.
  EditorState& state() { return state_; }

 private:
  void end_of_step();
  void memory_check();
  CursorPlace cursor_place() const;
  void EndEdit();
  // The next key; a copy due meanwhile is kept while no key waits.
  Key next_key();
  void keep_now();

  EditorState state_;
  std::string file_name_;
  FreeSpaceGauge gauge_;
  std::vector<Cell> saved_screen_;
  int saved_rows_ = 0;
  bool ended_ = false;
  EditKeeper keeper_;
  KeepSchedule schedule_;
};

}  // namespace tovmu
